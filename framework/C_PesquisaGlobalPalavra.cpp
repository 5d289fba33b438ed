/*
 * Runs a modal search over a caller's select and hands back one column of the picked row. abre
 * wraps the select between marker lines, opens Query and runs the dialog. While it is up,
 * buscaPalavra rewrites the condition and DBGrid1TitleClick the sort, each reopening the query, so
 * one survives a change of the other. The grid shows the same Query through DataSource1, so the
 * query's current row is the user's choice when exec ends. A derived dialog supplies the search
 * button and can adjust the window just before it is shown.
 */
#include "framework/C_PesquisaGlobalPalavra.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ShortcutMenu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace korva::pesquisa {

DialogoPalavra::DialogoPalavra(QWidget* parent, const EstiloDialogo& estilo)
    : Form(parent), Controles(this, estilo.operadores) {
    setFont(ui::platformFont(8));
    // These are second names for the widgets Controles created, not further widgets; both sets of
    // pointers must keep pointing to the same objects.
    ComboBox1 = Controles.ComboBox1;
    ComboBox2 = Controles.ComboBox2;
    Word_Search = Controles.Word_Search;
    RadioMaiuscula = Controles.RadioMaiuscula;
    RadioMinuscula = Controles.RadioMinuscula;
    RadioIdentico = Controles.RadioIdentico;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::ToolBarFrame(this, estilo.botoes);
    layout->addWidget(Panel_ToolBar);
    m_botoes = criaBotoes(Panel_ToolBar->toolBar(), estilo.localizaNaBarra);
    B_OK = m_botoes.B_OK;
    B_Cancela = m_botoes.B_Cancela;
    B_Localiza = m_botoes.B_Localiza;
    B_Tabela = m_botoes.B_Tabela;

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_layoutPainel = new QGridLayout(Panel1);
    m_layoutPainel->setContentsMargins(6, 4, 6, 4);
    m_layoutPainel->setVerticalSpacing(2);
    m_layoutPainel->addWidget(ComboBox1, 0, 0);
    m_layoutPainel->addWidget(ComboBox2, 0, 1);
    m_layoutPainel->addWidget(Word_Search, 0, 2);
    m_layoutPainel->setColumnStretch(2, 1);
    auto* modos = new QHBoxLayout;
    modos->addWidget(RadioMaiuscula);
    modos->addWidget(RadioMinuscula);
    modos->addWidget(RadioIdentico);
    modos->addStretch(1);
    m_layoutPainel->addLayout(modos, 1, 0, 1, 3);
    layout->addWidget(Panel1);

    Query = new db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new db::DataSource(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    preparaGrade(DBGrid1);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTitleClickHandler([this](const QString& campo) { DBGrid1TitleClick(campo); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { app::Application::guard([this] { DBGrid1DblClick(); }); });
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::ShortcutMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), {}, QKeySequence(Qt::Key_F3),
                                     [this] { clicaBusca(); });
    PopupMenu1->addSeparator(QStringLiteral("N1"));
    OK1 = PopupMenu1->addButtonItem(QStringLiteral("OK1"), QKeySequence(Qt::Key_Return), B_OK);
    // Form ignores a plain Esc, so this item's shortcut is what lets Esc cancel the dialog.
    Cancela1 = PopupMenu1->addButtonItem(QStringLiteral("Cancela1"), QKeySequence(Qt::Key_Escape), B_Cancela);

    onClick(B_OK, [this] { B_OKClick(); });
    onClick(B_Cancela, [this] { B_CancelaClick(); });
    // Comes last because it writes to the buttons and menu items made above. During construction a
    // derived override cannot be reached, so this call sets the base texts only.
    DialogoPalavra::retranslateUi();
}

// A menu item clicks its button whatever the button's state: Enter searches with an empty word too.
void DialogoPalavra::clicaBusca() {
    // click() does nothing on a disabled button, so the signal is emitted directly and the
    // connected handlers run as for a real click.
    emit botaoBusca()->clicked(false);
}

void DialogoPalavra::retranslateUi() {
    setWindowTitle(QCoreApplication::translate("PesquisaPalavra", "Pesquisa "));
    traduzBotoes(m_botoes);
    Controles.retranslateUi();
    OK1->setText(QCoreApplication::translate("PesquisaPalavra", "OK"));
    Cancela1->setText(QCoreApplication::translate("PesquisaPalavra", "Cancela"));
}

QVariant DialogoPalavra::abre(const QString& sql, int resultField, int defaultField, int defaultOperator,
                              pgStyle style, const QString& orderField) {
    ResultField = resultField;
    WordSearch = style == pgWordSearch;
    Query->close();
    // As a derived table the select can carry its own WHERE, and the condition added later applies
    // to its output columns. The list has five entries, the ORDER BY marker last; a given
    // orderField adds the sort line as a sixth. The WHERE marker must precede the ORDER BY marker,
    // because substituiCondicao replaces what lies between them.
    QStringList linhas = {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), MarcadorWhere,
                          MarcadorOrderBy};
    if (!orderField.trimmed().isEmpty())
        linhas << framework::linhaOrderBy(orderField.trimmed());
    Query->setSql(linhas);
    Query->open();
    // The query is open only while the dialog is shown, whatever ends the showing.
    const std::unique_ptr<db::Query, void (*)(db::Query*)> fecha(Query, [](db::Query* q) { q->close(); });

    botaoBusca()->setVisible(WordSearch);
    Panel1->setVisible(WordSearch);
    Pesquisar1->setEnabled(WordSearch);
    if (WordSearch) {
        // Needs the open query for its field names, and the combo must be filled before an item of
        // it can be selected.
        Controles.preencheCampos(*Query);
        Controles.seleciona(defaultField, defaultOperator);
    }
    preparaEstilo(style);
    if (exec() != QDialog::Accepted)
        return {};
    // The value is read before fecha closes the query, since locals are destroyed after the return
    // expression is evaluated. Accepting with no current row gives null, just as cancelling does.
    return valorDaColuna(*Query, ResultField);
}

void DialogoPalavra::buscaPalavra() {
    ui::WaitCursor espera;
    Controles.aplica(*Query);
    Query->open();
}

// Form::done goes through close(), so a FormClose that answers None keeps the dialog open.
void DialogoPalavra::B_OKClick() {
    done(QDialog::Accepted);
}

void DialogoPalavra::B_CancelaClick() {
    done(QDialog::Rejected);
}

// Going through the button keeps its state in force: while B_OK is disabled, a double click does
// nothing.
void DialogoPalavra::DBGrid1DblClick() {
    B_OK->click();
}

void DialogoPalavra::DBGrid1TitleClick(const QString& fieldName) {
    ui::WaitCursor espera;
    // The edit is made on a copy, so if ordenaPor throws for a missing marker the query keeps its
    // present text.
    QStringList sql = Query->sql();
    ordenaPor(sql, fieldName);
    Query->setSql(sql);
    Query->open();
}

} // namespace korva::pesquisa
