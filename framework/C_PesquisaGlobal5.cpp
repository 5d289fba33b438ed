/*
 * Runs a search dialog that keeps a ROWID column out of sight and takes a lone hit without a
 * further click. Open passes the select and the sort field to the inherited abre, while the
 * overrides supply the search button, the style setup and the starting focus. Tag carries the
 * style from preparaEstilo to FormShow, so it has to be set before the dialog appears.
 */
#include "framework/C_PesquisaGlobal5.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ShortcutMenu.h"

#include <QLineEdit>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {
const QString kRowId = QStringLiteral("ROWID");
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : DialogoPalavra(
          parent, {korva::pesquisa::OperadoresIniciadoPrimeiro, korva::ui::ButtonStyle::glyphAbove(), true}) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    Panel1->setFixedHeight(54);
    onClick(B_Localiza, [this] { B_LocalizaClick(); });
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    // The grid makes its columns when the rows arrive, so hiding follows each rebuild.
    connect(DBGrid1->gridModel(), &korva::ui::GridModel::rowsRebuilt, this, [this] { QueryAfterOpen(); });

    PopupMenu2 = new korva::ui::ShortcutMenu(Word_Search, QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), {}, QKeySequence(Qt::Key_Return), [this] {
        clicaBusca();
        DBGrid1->setFocus();
    });
    retranslateUi();
    resize(540, 438);
}

void TF_PesquisaGlobal5::retranslateUi() {
    DialogoPalavra::retranslateUi();
    Pesquisar1->setText(tr("&Localizar"));
    Localizar1->setText(tr("Localizar"));
}

QAbstractButton* TF_PesquisaGlobal5::botaoBusca() const {
    return B_Localiza;
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    return abre(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

// ROWID leaves the field list only when a word search is offered; in other styles the list stays
// as it was filled. Tag also goes back to 0, since the same dialog object can be opened again with
// another style.
void TF_PesquisaGlobal5::preparaEstilo(pgStyle style) {
    if (style == pgWordSearch)
        Controles.removeCampo(kRowId);
    Tag = style == pgWordSearch ? 1 : 0;
}

void TF_PesquisaGlobal5::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// No hit leaves the dialog open for another word, one hit clicks B_OK, and two or more put the
// cursor on the first row for the user to choose.
void TF_PesquisaGlobal5::B_LocalizaClick() {
    buscaPalavra();
    if (Query->isEmpty())
        return;
    if (Query->recordCount() == 1)
        B_OK->click();
    else
        Query->first();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    const auto& colunas = DBGrid1->gridModel()->columns();
    for (int i = 0; i < int(colunas.size()); ++i)
        if (colunas[std::size_t(i)].fieldName.toUpper() == kRowId)
            DBGrid1->setColumnVisible(i, false);
}
