// The framework end to end: a list window and its editor derived from the bases, over the items of
// the embedded engine, driven the way a user drives them (new, alter, delete, filter, sort, print).
#include "FrameworkFixture.h"

#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_FiltroGlobal2.h"

#include "platform/app/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GridView.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <QtTest>

using korva::framework::makeForm;
using korva::test::MessageBoxAnswerer;
using korva::test::whenModalOpens;

namespace {

// Plays one user session against the embedded engine, with each step working on the rows the
// previous one left. The list owns the query, its update statements and the data source; the
// editor binds its fields to that same source, so what is typed lands in the list's current
// record. Modal windows block the call that opens them, so the test queues a callback first and
// then clicks or presses the shortcut. Results are checked both in the table and in the list's
// query.
class TF_Lista;

/// The editor of an item, bound to the list's data source.
class TF_Editor : public TF_DetailGrid5 {
public:
    explicit TF_Editor(TF_Lista* lista);
    korva::ui::DBEdit* DBE_Id;
    korva::ui::DBEdit* DBE_Nome;
    korva::ui::DBEdit* DBE_Valor;
};

/// The list of items: a grid view whose header clicks sort the query, and an editor for each action.
class TF_Lista : public TF_EntryGrid5 {
public:
    TF_Lista() {
        setObjectName(QStringLiteral("F_Lista"));
        MainTable->setSql(FrameworkFixture::listSql());
        UPD_MainTable->setInsertSql(
            {QStringLiteral("INSERT INTO KORVA.ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)")});
        // ID is only in the WHERE, never in the SET, so altering a record can't change its stored
        // key.
        UPD_MainTable->setModifySql(
            {QStringLiteral("UPDATE KORVA.ITEM SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID")});
        UPD_MainTable->setDeleteSql({QStringLiteral("DELETE FROM KORVA.ITEM WHERE ID = :OLD_ID")});
        view_Itens = new korva::ui::GridView(this);
        view_Itens->setObjectName(QStringLiteral("view_Itens"));
        // The order fixes the column numbers the test clicks: 0 is ID, 1 is NOME, 2 is VALOR.
        view_Itens->setColumns({korva::ui::GridColumn::text("view_ItensID", "Código", "ID", 60),
                                korva::ui::GridColumn::text("view_ItensNOME", "Nome", "NOME", 200),
                                korva::ui::GridColumn::text("view_ItensVALOR", "Valor", "VALOR", 80)});
        view_Itens->setDataSource(DS_MainTable);
        view_Itens->setHeaderClickHandler([this](int coluna) { CliqueTituloCxGrid(view_Itens, coluna); });
        formLayout()->addWidget(view_Itens, 1);
        cxGridTV = view_Itens;
        setWindowTitle(QStringLiteral("Itens"));
    }
    korva::ui::GridView* view_Itens;

    // The query is closed and opened again so that it reads the inserted row; the former position
    // is not restored.
    void B_NovoClick() override {
        makeForm<TF_Editor>(this)->NovoRegistro(MainTable);
        MainTable->close();
        MainTable->open();
    }
    // The ID is read before the editor opens because closing the query loses the current row;
    // locate then returns to it, so after altering item 2 the list still stands on item 2.
    void B_AlteraClick() override {
        TF_EntryGrid5::B_AlteraClick();
        const QVariant id = MainTable->fieldByName(QStringLiteral("ID")).value();
        makeForm<TF_Editor>(this)->AlteraRegistro(MainTable);
        MainTable->close();
        MainTable->open();
        MainTable->locate(QStringLiteral("ID"), id);
    }
    void B_ExcluiClick() override {
        TF_EntryGrid5::B_ExcluiClick();
        makeForm<TF_Editor>(this)->ExcluiRegistro(MainTable, true);
    }
};

// Defined after TF_Lista because the body reads lista->DS_MainTable, which needs the complete
// class.
TF_Editor::TF_Editor(TF_Lista* lista) : TF_DetailGrid5(lista) {
    setObjectName(QStringLiteral("F_Editor"));
    // Creates an edit, binds it to one field of the list's source and adds it to the layout, so
    // the order of the calls is the order on screen.
    auto campo = [&](const char* nome, const char* field) {
        auto* edit = new korva::ui::DBEdit(this);
        edit->setObjectName(QString::fromLatin1(nome));
        edit->bind(lista->DS_MainTable, QString::fromLatin1(field));
        formLayout()->addWidget(edit);
        return edit;
    };
    DBE_Id = campo("DBE_Id", "ID");
    DBE_Nome = campo("DBE_Nome", "NOME");
    DBE_Valor = campo("DBE_Valor", "VALOR");
    DBE_Id->setFocus();
}

// Keeps the query's row order, so a comparison checks the sort as well as the contents.
QStringList nomes(korva::db::Query& q) {
    QStringList lista;
    for (int row = 0; row < q.rowCount(); ++row)
        lista << q.value(row, q.fieldIndex(QStringLiteral("NOME"))).toString();
    return lista;
}

// Selecting everything first makes the keys replace the bound text instead of being added to it.
void digita(QLineEdit* edit, const QString& texto) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texto);
}

// Row and column count from zero. visualRect answers in viewport coordinates, so the click must go
// to the viewport and not to the view itself.
void clicaLinha(korva::ui::GridView* visao, int linha, int coluna) {
    const QRect celula = visao->visualRect(visao->model()->index(linha, coluna));
    QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, celula.center());
}

} // namespace

class TstFrameworkPonta : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listaDeItens();

private:
    std::unique_ptr<FrameworkFixture> m_db;
    // Messages of exceptions caught by the application's handler; the test ends by requiring this
    // to be empty.
    QStringList m_erros;
};

void TstFrameworkPonta::initTestCase() {
    m_db = std::make_unique<FrameworkFixture>();
    m_db->fillItems(3);
    korva::app::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { m_erros << QString::fromUtf8(e.what()); });
}

void TstFrameworkPonta::listaDeItens() {
    auto lista = makeForm<TF_Lista>();
    lista->show();
    // Focus and keyboard shortcuts depend on the window being active.
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    QCOMPARE(lista->MainTable->recordCount(), 3);

    // New: the editor inserts, the user types and saves; the list is read again.
    whenModalOpens([](QWidget* d) {
        auto* editor = static_cast<TF_Editor*>(d);
        // Focus arrives through the event loop, so the check retries until the editor has settled
        // before typing.
        QTRY_COMPARE(QApplication::focusWidget(), editor->DBE_Id);
        digita(editor->DBE_Id, QStringLiteral("4"));
        digita(editor->DBE_Nome, QStringLiteral("Quarto"));
        digita(editor->DBE_Valor, QStringLiteral("40"));
        editor->B_Grava->click();
    });
    // The callback must already be queued here, since the click returns only after the editor
    // closes.
    lista->B_Novo->click();
    QCOMPARE(m_db->value("SELECT NOME FROM KORVA.ITEM WHERE ID = 4").toString(), QStringLiteral("Quarto"));
    QCOMPARE(lista->MainTable->recordCount(), 4);

    // Alter the second row; Ctrl+S saves and closes.
    clicaLinha(lista->view_Itens, 1, 1);
    // Clicking row 1 moved the query's current record to ID 2, which is the record the alter
    // action takes.
    QCOMPARE(lista->MainTable->fieldByName(QStringLiteral("ID")).asInteger(), 2);
    whenModalOpens([](QWidget* d) {
        auto* editor = static_cast<TF_Editor*>(d);
        QVERIFY(QTest::qWaitForWindowActive(editor));
        digita(editor->DBE_Nome, QStringLiteral("Segundo"));
        QTest::keyClick(editor->DBE_Nome, Qt::Key_S, Qt::ControlModifier);
    });
    lista->B_Altera->click();
    QCOMPARE(m_db->value("SELECT NOME FROM KORVA.ITEM WHERE ID = 2").toString(), QStringLiteral("Segundo"));
    QCOMPARE(lista->MainTable->fieldByName(QStringLiteral("ID")).asInteger(), 2);

    // Delete the third row after the editor's question.
    clicaLinha(lista->view_Itens, 2, 1);
    {
        // The block limits the automatic Yes to this one question.
        MessageBoxAnswerer respostas(QMessageBox::Yes);
        lista->B_Exclui->click();
        QCOMPARE(respostas.count(), 1);
        QCOMPARE(respostas.box(0).text, QStringLiteral("Deseja excluir registro?"));
    }
    QVERIFY(m_db->value("SELECT COUNT(*) FROM KORVA.ITEM WHERE ID = 3").toInt() == 0);
    QCOMPARE(nomes(*lista->MainTable), (QStringList{"Item 1", "Segundo", "Quarto"}));

    // Filter through the dialog's own controls: VALOR MAIOR 15.
    whenModalOpens([](QWidget* d) {
        auto* filtro = static_cast<TF_FiltroGlobal2*>(d);
        // Inserts a criterion first, so that the combo boxes and the edit have a record to write
        // to.
        filtro->DBNavigator1->click(korva::ui::DBNavigator::Insert);
        const int valor = filtro->DBComboBox1->findText(QStringLiteral("VALOR"));
        filtro->DBComboBox1->setCurrentIndex(valor);
        // setCurrentIndex doesn't emit activated, which Qt reserves for a user's choice, so the
        // test emits it by hand.
        emit filtro->DBComboBox1->activated(valor);
        const int maior = filtro->DBComboBox2->findText(QStringLiteral("MAIOR"));
        filtro->DBComboBox2->setCurrentIndex(maior);
        emit filtro->DBComboBox2->activated(maior);
        digita(filtro->DBEdit1, QStringLiteral("15"));
        filtro->B_OK->click();
    });
    lista->activateWindow(); // no window manager hands the activation back after the question
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    QTest::keyClick(lista.get(), Qt::Key_F, Qt::ControlModifier);
    // "Quarto" stays with its 40, while "Item 1" drops out.
    QCOMPARE(nomes(*lista->MainTable), (QStringList{"Segundo", "Quarto"}));

    // Sort by the name through the view's header (the focused column decides).
    clicaLinha(lista->view_Itens, 0, 1);
    QHeaderView* titulo = lista->view_Itens->horizontalHeader();
    QTest::mouseClick(titulo->viewport(), Qt::LeftButton, {},
                      QPoint(titulo->sectionViewportPosition(1) + 5, titulo->height() / 2));
    QCOMPARE(lista->MainTable->sql().last(), QStringLiteral("ORDER BY \"NOME\" ASC"));
    QCOMPARE(nomes(*lista->MainTable), (QStringList{"Quarto", "Segundo"}));
    // The filter's parameter is still in the text, so sorting replaced the order and kept the
    // condition.
    QVERIFY(lista->MainTable->sqlText().contains(QStringLiteral(":FILTRO_GLOBAL_1")));

    // Print: the listing's preview opens over the list.
    QString aberto;
    // Captures by reference, which holds because the callback runs while aberto is in scope. Were
    // no window to open, aberto would stay empty and the comparison below would fail.
    whenModalOpens([&](QWidget* d) {
        aberto = QString::fromLatin1(d->metaObject()->className());
        d->close();
    });
    lista->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(lista.get()));
    QTest::keyClick(lista.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(aberto, QStringLiteral("QPrintPreviewDialog"));
    QVERIFY2(m_erros.isEmpty(), qPrintable(m_erros.join('\n')));
}

QTEST_MAIN(TstFrameworkPonta)
#include "tst_framework_ponta.moc"
