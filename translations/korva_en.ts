<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>TF_EntryGrid5</name>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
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
        <translation>Information</translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>&amp;Altera</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Filtro</source>
        <translation>&amp;Filter</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Listagem </source>
        <comment>IDS_0</comment>
        <translation>Report</translation>
    </message>
</context>
<context>
    <name>korva::ui::GridView</name>
    <message>
        <source>(Todos)</source>
        <translation>(All)</translation>
    </message>
    <message>
        <source>(Contém...)</source>
        <translation>(Custom...)</translation>
    </message>
    <message>
        <source>Contém:</source>
        <translation>Contains:</translation>
    </message>
    <message>
        <source>(Vazios)</source>
        <translation>(Blanks)</translation>
    </message>
</context>
<context>
    <name>korva::ui::DBNavigator</name>
    <message>
        <source>Primeiro registro</source>
        <translation>First record</translation>
    </message>
    <message>
        <source>Registro anterior</source>
        <translation>Prior record</translation>
    </message>
    <message>
        <source>Próximo registro</source>
        <translation>Next record</translation>
    </message>
    <message>
        <source>Último registro</source>
        <translation>Last record</translation>
    </message>
    <message>
        <source>Inserir registro</source>
        <translation>Insert record</translation>
    </message>
    <message>
        <source>Excluir registro</source>
        <translation>Delete record</translation>
    </message>
    <message>
        <source>Editar registro</source>
        <translation>Edit record</translation>
    </message>
    <message>
        <source>Gravar registro</source>
        <translation>Post edit</translation>
    </message>
    <message>
        <source>Cancelar edição</source>
        <translation>Cancel edit</translation>
    </message>
    <message>
        <source>Excluir registro?</source>
        <translation>Delete record?</translation>
    </message>
</context>
<context>
    <name>korva::report</name>
    <message>
        <source>Salvar como PDF</source>
        <translation>Save as PDF</translation>
    </message>
</context>
<context>
    <name>TF_DetailGrid5</name>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <comment>IDS_0</comment>
        <translation>Do you delete record?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <comment>IDS_1</comment>
        <translation>Do you save record?</translation>
    </message>
</context>
</TS>
