/*
 * Builds two small windows on the framework's base forms and records what reaches them, so that
 * tests can check the bases' behaviour. The list owns its query and takes its SQL from the
 * fixture, while the editor has no data until liga connects it to a caller's source. Both work
 * with the same update statements, which write cached changes back to the item table.
 */
#include "TestWindows.h"

#include "FrameworkFixture.h"

TF_ListaItens::TF_ListaItens(QWidget* parent) : TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_ListaItens"));
    MainTable->setSql(FrameworkFixture::listSql());
    defineAtualizacaoItens(*UPD_MainTable);
    DBGrid1 = new korva::ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_MainTable);
    DBGrid1->setTitleClickHandler([this](const QString& campo) { CliqueTitulo(DBGrid1, campo); });
    formLayout()->addWidget(DBGrid1, 1);
    Grid = DBGrid1;
    // Inside this constructor the call reaches the override below; the base constructor could not
    // have reached it.
    retranslateUi();
}

void TF_ListaItens::retranslateUi() {
    TF_EntryGrid5::retranslateUi();
    setWindowTitle(QStringLiteral("Itens"));
}

void TF_ListaItens::B_NovoClick() {
    acoes << QStringLiteral("novo");
}
void TF_ListaItens::B_AlteraClick() {
    acoes << QStringLiteral("altera");
}
void TF_ListaItens::B_ExcluiClick() {
    acoes << QStringLiteral("exclui");
}

TF_ItemDetalhe::TF_ItemDetalhe(QWidget* parent) : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ItemDetalhe"));
    DBE_Nome = new korva::ui::DBEdit(this);
    DBE_Nome->setObjectName(QStringLiteral("DBE_Nome"));
    DBE_Valor = new korva::ui::DBEdit(this);
    DBE_Valor->setObjectName(QStringLiteral("DBE_Valor"));
    // Counts how often focus handling or a save runs the exit handler of the value.
    DBE_Valor->onExit = [this](QWidget*) { ++saidasValor; };
    DBGrid1 = new korva::ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    formLayout()->addWidget(DBE_Nome);
    formLayout()->addWidget(DBE_Valor);
    formLayout()->addWidget(DBGrid1, 1);
    // Makes the name the focused field when the window opens.
    DBE_Nome->setFocus();
}

void TF_ItemDetalhe::liga(korva::db::DataSource* source) {
    DBE_Nome->bind(source, QStringLiteral("NOME"));
    DBE_Valor->bind(source, QStringLiteral("VALOR"));
    DBGrid1->setDataSource(source);
}

void TF_ItemDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    ++exibicoes;
}

void defineAtualizacaoItens(korva::db::UpdateSql& update) {
    update.setInsertSql({QStringLiteral("INSERT INTO KORVA.ITEM (ID, NOME, DATA, VALOR)"),
                         QStringLiteral("VALUES (:ID, :NOME, :DATA, :VALOR)")});
    // The key is itself editable, so the row is found by its former value: changing ID 1 to 9 sets
    // ID = 9 where ID = 1.
    update.setModifySql(
        {QStringLiteral("UPDATE KORVA.ITEM SET ID = :ID, NOME = :NOME, DATA = :DATA, VALOR = :VALOR"),
         QStringLiteral("WHERE ID = :OLD_ID")});
    update.setDeleteSql({QStringLiteral("DELETE FROM KORVA.ITEM WHERE ID = :OLD_ID")});
}
