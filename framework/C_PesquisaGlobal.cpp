/*
 * Runs a modal search over a select that the caller has put in Query. FormShow clears the word,
 * binds the pattern when the panel is offered and opens the query; the search button binds and
 * opens it again, and a title click rewrites its sort. OK and Cancela end the exec call inside
 * Open, which copies the current row into Results and then closes the query. The caller therefore
 * sets the text, WordSearch and ResultField before calling Open, and reads further columns through
 * GetResults.
 */
#include "framework/C_PesquisaGlobal.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShortcutMenu.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using korva::pesquisa::ModoPadrao;

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {
const QString kParametroWordSearch = QStringLiteral("WordSearch");
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setFont(korva::ui::platformFont(8));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = new korva::ui::ToolBarFrame(this, korva::ui::ButtonStyle::glyphBeside());
    layout->addWidget(Panel_ToolBar);
    m_botoes = korva::pesquisa::criaBotoes(Panel_ToolBar->toolBar(), false);
    B_OK = m_botoes.B_OK;
    B_Cancela = m_botoes.B_Cancela;
    B_Tabela = m_botoes.B_Tabela;

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(62);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new QRadioButton(Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(311);
    B_Pesquisa = new korva::ui::ToolButton(Panel1, korva::ui::ButtonStyle::glyphBeside());
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGlyph(korva::ui::Glyph::Find);
    B_Pesquisa->applyStyle(korva::ui::ButtonStyle::glyphBeside());

    auto* modos = new QHBoxLayout;
    modos->addWidget(Label1);
    modos->addWidget(RadioButton1);
    modos->addWidget(RadioButton2);
    modos->addWidget(RadioButton3);
    modos->addStretch(1);
    auto* palavra = new QHBoxLayout;
    palavra->addWidget(Word_Search);
    palavra->addWidget(B_Pesquisa);
    palavra->addStretch(1);
    auto* painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(8, 4, 8, 4);
    painel->addLayout(modos);
    painel->addLayout(palavra);
    layout->addWidget(Panel1);

    Query = new korva::db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new korva::db::DataSource(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new korva::ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    korva::pesquisa::preparaGrade(DBGrid1);
    QFont negrito = DBGrid1->horizontalHeader()->font();
    negrito.setBold(true);
    DBGrid1->horizontalHeader()->setFont(negrito);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTitleClickHandler([this](const QString& campo) { DBGrid1TitleClick(campo); });
    // The index carried by the signal is dropped, because Open reads the picked values from Query
    // and not from the grid.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { korva::app::Application::guard([this] { DBGrid1DblClick(); }); });
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new korva::ui::ShortcutMenu(DBGrid1, QStringLiteral("PopupMenu1"));
    Pesquisar1 =
        PopupMenu1->addButtonItem(QStringLiteral("Pesquisar1"), QKeySequence(Qt::Key_F3), B_Pesquisa);
    PopupMenu1->addSeparator(QStringLiteral("N1"));
    OK1 = PopupMenu1->addButtonItem(QStringLiteral("OK1"), QKeySequence(Qt::Key_Return), B_OK);
    Cancela1 = PopupMenu1->addButtonItem(QStringLiteral("Cancela1"), QKeySequence(Qt::Key_Escape), B_Cancela);
    PopupMenu2 = new korva::ui::ShortcutMenu(Panel1, QStringLiteral("PopupMenu2"));
    // Return has one meaning per menu: in the grid's menu it clicks B_OK, in the panel's it
    // searches and moves the focus to the grid, so that a second Return can pick the row.
    Pesquisar2 = PopupMenu2->addItem(QStringLiteral("Pesquisar2"), {}, QKeySequence(Qt::Key_Return), [this] {
        B_Pesquisa->click();
        DBGrid1->setFocus();
    });

    onClick(B_OK, [this] { B_OKClick(); });
    onClick(B_Cancela, [this] { B_CancelaClick(); });
    onClick(B_Pesquisa, [this] { B_PesquisaClick(); });
    // Comes after the widgets and menu actions are built, because it sets the texts of all of
    // them.
    retranslateUi();
    resize(426, 336);
}

void TF_PesquisaGlobal::retranslateUi() {
    setWindowTitle(tr("Pesquisa "));
    korva::pesquisa::traduzBotoes(m_botoes);
    Label1->setText(tr("Modo de Pesquisa:"));
    RadioButton1->setText(tr("Conteúdo"));
    RadioButton1->setToolTip(tr("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2->setText(tr("Iniciado por"));
    RadioButton2->setToolTip(tr("Considera o início do campo para executar a pesquisa"));
    RadioButton3->setText(tr("Finalizado por"));
    RadioButton3->setToolTip(tr("Considera o final do campo para executar a pesquisa"));
    B_Pesquisa->setText(tr("&Pesquisar"));
    // The captions set one by one below come after the sync, so they are the ones that remain.
    PopupMenu1->syncCaptions();
    Pesquisar1->setText(tr("&Pesquisar"));
    OK1->setText(tr("OK"));
    Cancela1->setText(tr("Cancela"));
    Pesquisar2->setText(tr("&Localizar"));
}

// A cancel returns the null QVariant and leaves Results as the previous OK filled it. Values are
// copied out here because the query is closed before returning.
QVariant TF_PesquisaGlobal::Open() {
    QVariant resultado;
    if (exec() == QDialog::Accepted) {
        resultado = korva::pesquisa::valorDaColuna(*Query, ResultField);
        // Columns count from 1 and Results from 0: with three columns, i runs from 0 to 2, reads
        // columns 1 to 3, and GetResults(2) later returns Results[1].
        Results.resize(Query->fieldCount());
        for (int i = 0; i < Query->fieldCount(); ++i)
            Results[i] = korva::pesquisa::valorDaColuna(*Query, i + 1);
    }
    Query->close();
    return resultado;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
    // An index of 0 or one past the last column gives a null QVariant instead of failing, as
    // value() checks the range.
    return Results.value(index - 1);
}

void TF_PesquisaGlobal::FormShow() {
    // Without the search panel the F3 entry is disabled too, since there is no word to search for.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    // The parameter is touched only when the panel is offered, so a caller that leaves WordSearch
    // false can supply a select without :WordSearch. The word was cleared above, so the first
    // listing uses the pattern of an empty word, in the mode last chosen.
    if (WordSearch) {
        Word_Search->setFocus();
        aplicaPadrao();
    }
    Query->close();
    Query->open();
}

// Turns the typed word and the chosen mode into the parameter's value without running the query;
// callers reopen it afterwards. Conteudo is the fallback when neither of the other two buttons is
// checked.
void TF_PesquisaGlobal::aplicaPadrao() {
    const ModoPadrao modo = RadioButton2->isChecked()   ? ModoPadrao::IniciadoPor
                            : RadioButton3->isChecked() ? ModoPadrao::FinalizadoPor
                                                        : ModoPadrao::Conteudo;
    // The word is bound as a value and does not become part of the SQL text, so quotes in it need
    // no escaping.
    Query->paramByName(kParametroWordSearch)
        .setAsString(korva::pesquisa::padraoPalavra(Word_Search->text(), modo));
}

void TF_PesquisaGlobal::B_OKClick() {
    // Ends exec with the code that Open tests before it reads the row.
    done(QDialog::Accepted);
}

void TF_PesquisaGlobal::B_CancelaClick() {
    done(QDialog::Rejected);
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    // The pattern has to be set before the reopening, or the select would run with the previous
    // word.
    aplicaPadrao();
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::DBGrid1DblClick() {
    // Goes through the button, so a double click follows the same path as OK.
    B_OK->click();
}

// The caller's text has no marker lines: the sort is rewritten on the text itself, and a text the
// database refuses is put back as it was.
void TF_PesquisaGlobal::DBGrid1TitleClick(const QString& fieldName) {
    korva::ui::WaitCursor espera;
    const QStringList anterior = Query->sql();
    // Starts from the text now in the query, including the sort left by an earlier click, and
    // stores the result as a single list entry.
    Query->setSql(QStringList{korva::pesquisa::alternaOrdenacao(Query->sqlText(), fieldName)});
    try {
        Query->open();
    } catch (const std::exception&) {
        korva::ui::error(this, tr("Erro no filtro!"));
        Query->setSql(anterior);
        // Runs outside the try block, so a failure to reopen the restored text leaves this handler
        // as an exception.
        Query->open();
    }
}
