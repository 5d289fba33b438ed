<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>TF_EntryGrid5</name>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Si</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancela</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Confirmação</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Advertência</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Informacíon</translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>&amp;Altera</source>
        <translation>&amp;Edita</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Borra</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>En&amp;contra</translation>
    </message>
    <message>
        <source>&amp;Filtro</source>
        <translation>&amp;Filtro</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Listagem </source>
        <comment>IDS_0</comment>
        <translation>Listado</translation>
    </message>
</context>
<context>
    <name>korva::ui::GridView</name>
    <message>
        <source>(Todos)</source>
        <translation>(Todos)</translation>
    </message>
    <message>
        <source>(Contém...)</source>
        <translation>(Contiene...)</translation>
    </message>
    <message>
        <source>Contém:</source>
        <translation>Contiene:</translation>
    </message>
    <message>
        <source>(Vazios)</source>
        <translation>(Vacíos)</translation>
    </message>
</context>
<context>
    <name>korva::ui::DBNavigator</name>
    <message>
        <source>Primeiro registro</source>
        <translation>Primer registro</translation>
    </message>
    <message>
        <source>Registro anterior</source>
        <translation>Registro anterior</translation>
    </message>
    <message>
        <source>Próximo registro</source>
        <translation>Próximo registro</translation>
    </message>
    <message>
        <source>Último registro</source>
        <translation>Último registro</translation>
    </message>
    <message>
        <source>Inserir registro</source>
        <translation>Insertar registro</translation>
    </message>
    <message>
        <source>Excluir registro</source>
        <translation>Borrar registro</translation>
    </message>
    <message>
        <source>Editar registro</source>
        <translation>Editar registro</translation>
    </message>
    <message>
        <source>Gravar registro</source>
        <translation>Grabar registro</translation>
    </message>
    <message>
        <source>Cancelar edição</source>
        <translation>Cancelar edición</translation>
    </message>
    <message>
        <source>Excluir registro?</source>
        <translation>¿Borrar registro?</translation>
    </message>
</context>
<context>
    <name>korva::report</name>
    <message>
        <source>Salvar como PDF</source>
        <translation>Guardar como PDF</translation>
    </message>
</context>
<context>
    <name>TF_DetailGrid5</name>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <comment>IDS_0</comment>
        <translation>Desea borrar el registro?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <comment>IDS_1</comment>
        <translation>Desea gravar el registro?</translation>
    </message>
</context>
</TS>
