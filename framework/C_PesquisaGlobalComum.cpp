/*
 * Holds what the word search dialogs share: the toolbar buttons, the search controls and the step
 * that turns a typed word into a condition of a query. A dialog fills the field list from an
 * opened query with preencheCampos, drops unwanted fields, selects the defaults, and calls aplica
 * before a search runs. Field and operator positions passed in count from 1, and the captions go
 * through one translation context.
 */
#include "framework/C_PesquisaGlobalComum.h"

#include "platform/db/Query.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace korva::pesquisa {

namespace {

constexpr const char* kContexto = "PesquisaPalavra";

QString traduz(const char* texto) {
    return QCoreApplication::translate(kContexto, texto);
}

template <class W> W* cria(QWidget* parent, const char* nome) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

} // namespace

// Without comLocaliza the B_Localiza pointer stays null from the empty initialiser, and
// traduzBotoes tests for that. When present, the button starts disabled, and the dialogs enable it
// once a word is typed.
BotoesPesquisa criaBotoes(ui::ToolBar* barra, bool comLocaliza) {
    BotoesPesquisa b{};
    b.B_OK = barra->addButton(QStringLiteral("B_OK"), {}, ui::Glyph::Ok);
    b.B_Cancela = barra->addButton(QStringLiteral("B_Cancela"), {}, ui::Glyph::Cancel);
    b.Divisor = barra->addSeparator(QStringLiteral("ToolButton1"), 8);
    if (comLocaliza) {
        b.B_Localiza = barra->addButton(QStringLiteral("B_Localiza"), {}, ui::Glyph::Find);
        b.B_Localiza->setEnabled(false);
    }
    b.B_Tabela = barra->addButton(QStringLiteral("B_Tabela"), {}, ui::Glyph::Table);
    b.B_Tabela->setVisible(false);
    traduzBotoes(b);
    return b;
}

void traduzBotoes(const BotoesPesquisa& botoes) {
    botoes.B_OK->setText(traduz("&OK"));
    botoes.B_Cancela->setText(traduz("&Cancela"));
    botoes.B_Tabela->setText(traduz("&Tabela"));
    if (botoes.B_Localiza) {
        botoes.B_Localiza->setText(traduz("&Localizar"));
        botoes.B_Localiza->setToolTip(traduz("Localiza um registro"));
    }
}

// Column 3 of a four-field row reads field(2). A closed or empty query, or a column outside 1 to
// 4, gives an empty QVariant instead of an invalid access.
QVariant valorDaColuna(const db::Query& query, int coluna) {
    if (!query.active() || query.isEmpty() || coluna < 1 || coluna > query.fieldCount())
        return {};
    return query.field(coluna - 1).value();
}

ControlesPalavra::ControlesPalavra(QWidget* parent, const QStringList& operadores)
    : ComboBox1(cria<QComboBox>(parent, "ComboBox1")), ComboBox2(cria<QComboBox>(parent, "ComboBox2")),
      Word_Search(cria<QLineEdit>(parent, "Word_Search")),
      RadioMaiuscula(cria<QRadioButton>(parent, "RadioMaiuscula")),
      RadioMinuscula(cria<QRadioButton>(parent, "RadioMinuscula")),
      RadioIdentico(cria<QRadioButton>(parent, "RadioIdentico")), m_operadores(operadores) {
    // Each operator is stored twice: as the caption, which retranslateUi may replace, and as item
    // data, which condicao reads, so a translated caption does not change the condition. Items and
    // m_operadores have to keep the same order.
    for (const QString& operador : m_operadores)
        ComboBox2->addItem(operador, operador);
    RadioMaiuscula->setChecked(true);
    retranslateUi();
}

void ControlesPalavra::retranslateUi() {
    RadioMaiuscula->setText(traduz("&Maiúsculas"));
    RadioMinuscula->setText(traduz("Mi&núsculas"));
    RadioIdentico->setText(traduz("&Idêntico"));
    for (int i = 0; i < ComboBox2->count(); ++i)
        ComboBox2->setItemText(i, traduz(m_operadores.at(i).toUtf8().constData()));
}

void ControlesPalavra::preencheCampos(const db::Query& query) {
    ComboBox1->clear();
    for (const db::Field* campo : query.fields())
        ComboBox1->addItem(campo->fieldName());
}

// With four items, 2 selects index 1, while 0 or 5 clears the selection. The count is the current
// one, so earlier removeCampo calls shift the positions.
void ControlesPalavra::seleciona(int campo, int operador) {
    ComboBox1->setCurrentIndex(campo >= 1 && campo <= ComboBox1->count() ? campo - 1 : -1);
    ComboBox2->setCurrentIndex(operador >= 1 && operador <= ComboBox2->count() ? operador - 1 : -1);
}

bool ControlesPalavra::removeCampo(const QString& nome) {
    for (int i = 0; i < ComboBox1->count(); ++i) {
        if (ComboBox1->itemText(i).toUpper() == nome.toUpper()) {
            ComboBox1->removeItem(i);
            return true;
        }
    }
    return false;
}

ModoCaixa ControlesPalavra::modo() const {
    if (RadioMinuscula->isChecked())
        return ModoCaixa::Minusculas;
    if (RadioIdentico->isChecked())
        return ModoCaixa::Identico;
    return ModoCaixa::Maiusculas;
}

CondicaoPalavra ControlesPalavra::condicao() const {
    return condicaoPalavra(ComboBox1->currentText(), ComboBox2->currentData().toString(), modo(),
                           Word_Search->text());
}

// The parameter is set after setSql because it belongs to the new text. The query is only prepared
// here; the caller opens it.
void ControlesPalavra::aplica(db::Query& query) const {
    const CondicaoPalavra c = condicao();
    QStringList sql = query.sql();
    substituiCondicao(sql, c.linha);
    query.setSql(sql);
    query.paramByName(ParametroPalavra).setAsString(c.valor);
}

void preparaGrade(QTableView* grade) {
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

} // namespace korva::pesquisa
