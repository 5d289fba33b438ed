/*
 * Lets the user pick rows from a select and hands their values back as texts. Open runs the select
 * once to learn its fields, binds them to fixed grid columns and shows the dialog; after that,
 * localiza rebuilds and reruns the SQL for each search with the typed word and the active or
 * inactive condition. Marks live in the SEL field of the data set, written by marca and
 * marcaLinhaAtual and read by resultado once the dialog is accepted. The caller fills
 * parametrosPesquisa before Open, which resets it on the way out.
 */
#include "framework/C_PesquisaGlobal5Report.h"

#include "platform/app/Error.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShortcutMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

using korva::pesquisa::MarcadorOrderBy;
using korva::pesquisa::MarcadorWhere;

namespace {

const QString kSel = QStringLiteral("SEL");
const QString kAtivo = QStringLiteral("ATIVO");
const QString kParametroSituacao = QStringLiteral("SituacaoAtivo");
const QColor kSelecionada(10, 36, 106);
constexpr int kColunasDados = 9;

// Positions are fixed: index 0 is the check column, 1 to 9 hold data and 10 is the hidden flag,
// matching ColunaSelecao and ColunaAtivo. The loop runs from 2 to 10 for the sake of the names and
// still gives nine columns. A change to kColunasDados needs the same change in ColunaAtivo.
std::vector<korva::ui::GridColumn> colunasDaGrade() {
    using korva::ui::GridColumn;
    std::vector<GridColumn> colunas;
    GridColumn selecao = GridColumn::checkBox(QStringLiteral("grdColunSelecionado"), {}, 41);
    selecao.readOnly = false;
    colunas.push_back(selecao);
    for (int i = 2; i <= kColunasDados + 1; ++i) {
        GridColumn c = GridColumn::text(QStringLiteral("cxGrid1DBTableView1Column%1").arg(i), {}, {}, 64);
        c.readOnly = true;
        colunas.push_back(c);
    }
    colunas.front().filterable = false;
    colunas[1].width = 50;
    GridColumn ativo = GridColumn::text(QStringLiteral("grdAtivo"), {}, {}, 64);
    ativo.visible = false;
    ativo.readOnly = true;
    colunas.push_back(ativo);
    return colunas;
}

// Keeps views from repainting per row while a loop walks the data set.
class SemControles {
public:
    explicit SemControles(korva::db::Query& q) : m_q(q) { m_q.disableControls(); }
    // Being in the destructor, this also runs when a loop is left by an exception, so the views do
    // not stay disabled.
    ~SemControles() { m_q.enableControls(); }
    SemControles(const SemControles&) = delete;
    SemControles& operator=(const SemControles&) = delete;

private:
    korva::db::Query& m_q;
};

QWidget* painel(QWidget* parent, const char* nome) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : Form(parent), Controles(this, korva::pesquisa::OperadoresIniciadoPrimeiro) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setFont(korva::ui::platformFont(8));
    ComboBox1 = Controles.ComboBox1;
    ComboBox2 = Controles.ComboBox2;
    Word_Search = Controles.Word_Search;
    RadioMaiuscula = Controles.RadioMaiuscula;
    RadioMinuscula = Controles.RadioMinuscula;
    RadioIdentico = Controles.RadioIdentico;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new korva::ui::ToolBarFrame(this);
    ToolBar2 = Panel_ToolBar->toolBar();
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    m_botoes = korva::pesquisa::criaBotoes(ToolBar2, true);
    B_OK = m_botoes.B_OK;
    B_Cancela = m_botoes.B_Cancela;
    B_Localiza = m_botoes.B_Localiza;
    B_Tabela = m_botoes.B_Tabela;
    layout->addWidget(Panel_ToolBar);

    Panel1 = painel(this, "Panel1");
    Panel1->setFixedHeight(57);
    Panel5 = painel(Panel1, "Panel5");
    pnlAtivo = painel(Panel5, "pnlAtivo");
    chkAtivos = new QCheckBox(pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto* ativo = new QHBoxLayout(pnlAtivo);
    ativo->setContentsMargins(0, 0, 0, 0);
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);
    ativo->addStretch(1);
    auto* esquerda = new QGridLayout(Panel5);
    esquerda->setContentsMargins(6, 4, 6, 2);
    esquerda->setVerticalSpacing(2);
    esquerda->addWidget(ComboBox1, 0, 0);
    esquerda->addWidget(ComboBox2, 0, 1);
    esquerda->addWidget(Word_Search, 0, 2);
    esquerda->setColumnStretch(2, 1);
    esquerda->addWidget(pnlAtivo, 1, 0, 1, 3);
    Panel3 = painel(Panel1, "Panel3");
    auto* direita = new QVBoxLayout(Panel3);
    direita->setContentsMargins(6, 2, 6, 2);
    direita->setSpacing(0);
    direita->addWidget(RadioMaiuscula);
    direita->addWidget(RadioMinuscula);
    direita->addWidget(RadioIdentico);
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(0, 0, 0, 0);
    topo->addWidget(Panel5, 1);
    topo->addWidget(Panel3);
    layout->addWidget(Panel1);

    Query = new korva::db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));
    // The marks are edited in the cache only: the update object writes nothing.
    UPD_Query = new korva::db::UpdateSql(this);
    UPD_Query->setObjectName(QStringLiteral("UPD_Query"));
    Query->setCachedUpdates(true);
    Query->setUpdateObject(UPD_Query);
    DataSource1 = new korva::db::DataSource(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    cxGrid1 = painel(this, "cxGrid1");
    cxGrid1DBTableView1 = new korva::ui::GridView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setColumns(colunasDaGrade());
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->setCustomDraw(
        [this](const korva::ui::CellContext& cell, korva::ui::CellStyle& style) {
            cxGrid1DBTableView1CustomDrawCell(cell, style);
        });
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { korva::app::Application::guard([this] { cxGrid1DBTableView1DblClick(); }); });
    auto* grade = new QVBoxLayout(cxGrid1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->addWidget(cxGrid1DBTableView1);
    layout->addWidget(cxGrid1, 1);

    pnlMultiplasSelecao = painel(this, "pnlMultiplasSelecao");
    pnlMultiplasSelecao->setFixedHeight(25);
    const korva::ui::ButtonStyle estiloMarca{{25, 23}, Qt::ToolButtonIconOnly, 16};
    auto botaoMarca = [&](const char* nome, korva::ui::Glyph glifo) {
        auto* b = new korva::ui::ToolButton(pnlMultiplasSelecao, estiloMarca);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGlyph(glifo);
        b->applyStyle(estiloMarca);
        return b;
    };
    b_SelecionarTodos = botaoMarca("b_SelecionarTodos", korva::ui::Glyph::SelectAll);
    b_DesmarcarTodos = botaoMarca("b_DesmarcarTodos", korva::ui::Glyph::UnselectAll);
    b_InverterSelecao = botaoMarca("b_InverterSelecao", korva::ui::Glyph::InvertSelection);
    auto* marcas = new QHBoxLayout(pnlMultiplasSelecao);
    marcas->setContentsMargins(4, 1, 4, 1);
    marcas->addWidget(b_SelecionarTodos);
    marcas->addWidget(b_DesmarcarTodos);
    marcas->addWidget(b_InverterSelecao);
    marcas->addStretch(1);
    layout->addWidget(pnlMultiplasSelecao);

    PopupMenu1 = new korva::ui::ShortcutMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 =
        PopupMenu1->addButtonItem(QStringLiteral("Pesquisar1"), QKeySequence(Qt::Key_F3), B_Localiza);
    PopupMenu1->addSeparator(QStringLiteral("N1"));
    OK1 = PopupMenu1->addButtonItem(QStringLiteral("OK1"), QKeySequence(Qt::Key_Return), B_OK);
    Cancela1 = PopupMenu1->addButtonItem(QStringLiteral("Cancela1"), QKeySequence(Qt::Key_Escape), B_Cancela);
    PopupMenu2 = new korva::ui::ShortcutMenu(Word_Search, QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), {}, QKeySequence(Qt::Key_Return), [this] {
        // The signal is emitted directly because click() does nothing on a disabled button, and
        // B_Localiza is disabled while the word is empty. Return in an empty field therefore still
        // runs a search.
        emit B_Localiza->clicked(false);
        cxGrid1DBTableView1->setFocus();
    });

    onClick(B_OK, [this] { B_OKClick(); });
    onClick(B_Cancela, [this] { B_CancelaClick(); });
    onClick(B_Localiza, [this] { B_LocalizaClick(); });
    onClick(chkAtivos, [this] { chkAtivosClick(); });
    onClick(chkInativos, [this] { chkInativosClick(); });
    onClick(b_SelecionarTodos, [this] { b_SelecionarTodosClick(); });
    onClick(b_DesmarcarTodos, [this] { b_DesmarcarTodosClick(); });
    onClick(b_InverterSelecao, [this] { b_InverterSelecaoClick(); });
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    // Has to follow the creation of the buttons and menu actions, since it sets their texts
    // through the member pointers.
    retranslateUi();
    resize(526, 380);
}

void TF_PesquisaGlobal5Report::retranslateUi() {
    setWindowTitle(tr("Pesquisa "));
    korva::pesquisa::traduzBotoes(m_botoes);
    Controles.retranslateUi();
    chkAtivos->setText(tr("Ativos"));
    chkInativos->setText(tr("Inativos"));
    b_SelecionarTodos->setToolTip(tr("Selecionar Todos"));
    b_DesmarcarTodos->setToolTip(tr("Desmarcar Todos"));
    b_InverterSelecao->setToolTip(tr("Inverter Seleção"));
    Pesquisar1->setText(tr("&Localizar"));
    OK1->setText(tr("OK"));
    Cancela1->setText(tr("Cancela"));
    Localizar1->setText(tr("Localizar"));
}

void TF_PesquisaGlobal5Report::FormCreate() {
    reseta();
}

void TF_PesquisaGlobal5Report::reseta() {
    parametrosPesquisa = TParametrosPesquisa{};
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::optional<QStringList> lista;
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        pnlMultiplasSelecao->setVisible(p.utilizaMultiplasSelecao);
        // Without a name from the caller, the text ATIVO anywhere in the select, in upper or lower
        // case, turns the flag filter on. p refers to the member, so ligaColunas and localiza see
        // the assumed name too.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(kAtivo))
            p.nomeCampoAtivo = kAtivo;
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        abreBase();
        Query->open();
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        // The order matters: ligaColunas removes the flag from the list filled here and counts
        // what is left with SEL still in it. SEL goes next, and only then do the default positions
        // fit. With multiple selection over SEL, CODIGO, NOME and ATIVO the list ends as CODIGO,
        // NOME, and the default 2 selects NOME.
        Controles.preencheCampos(*Query);
        ligaColunas();
        if (!m_campoSelecao.isEmpty())
            Controles.removeCampo(m_campoSelecao);
        Controles.seleciona(p.DefaultField.toInt(), p.DefaultOperator.toInt());
        Tag = 1;
        // The result is taken before reseta and close because resultado needs both the parameters
        // and the open data set.
        if (exec() == QDialog::Accepted)
            lista = resultado();
    } catch (...) {
        // The caller learns of the failure by getting nothing; the error itself is not shown.
        lista.reset();
    }
    reseta();
    Query->close();
    return lista;
}

// The caller's select becomes the derived table T, so later conditions can name its output columns
// whatever joins it has inside. It has to be valid between parentheses, without a closing
// semicolon. Setting the text afresh also drops the conditions of the previous search.
void TF_PesquisaGlobal5Report::abreBase() {
    Query->close();
    Query->setSql(QStringList{QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql,
                              QStringLiteral(") T "), MarcadorWhere, MarcadorOrderBy});
}

// Fields are bound to the grid's columns by position: field k to column k with the check column,
// k + 1 without it.
void TF_PesquisaGlobal5Report::ligaColunas() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    const bool multipla = p.utilizaMultiplasSelecao;
    const int deslocamento = multipla ? 0 : 1;
    // Field k goes to column k + deslocamento and column 10 is the last, so 11 fields fit with the
    // check column and 10 without. The error ends in the catch of Open, and the caller gets
    // nothing.
    if (Query->fieldCount() + deslocamento > ColunaAtivo + 1)
        throw korva::Error(tr("A pesquisa tem mais campos do que a grade de pesquisa comporta."));

    std::vector<korva::ui::GridColumn> colunas = cxGrid1DBTableView1->gridModel()->columns();
    for (auto& c : colunas) {
        c.fieldName.clear();
        c.caption.clear();
    }
    m_campoAtivo.clear();
    m_campoSelecao.clear();
    for (int k = 0; k < Query->fieldCount(); ++k) {
        const QString nome = Query->field(k).fieldName();
        // Only the field's own name is put in upper case here, so nomeCampoAtivo has to arrive in
        // upper case to match.
        if (!p.nomeCampoAtivo.isEmpty() && nome.toUpper() == p.nomeCampoAtivo)
            m_campoAtivo = nome;
        else if (multipla && nome.toUpper() == kSel)
            m_campoSelecao = nome;
        colunas[std::size_t(k + deslocamento)].fieldName = nome;
        colunas[std::size_t(k + deslocamento)].caption = nome;
    }
    if (!p.nomeCampoAtivo.isEmpty())
        colunas[ColunaAtivo].fieldName = m_campoAtivo.isEmpty() ? p.nomeCampoAtivo : m_campoAtivo;
    if (!m_campoAtivo.isEmpty())
        Controles.removeCampo(m_campoAtivo);

    // At this point itens still counts SEL but no longer the flag. With SEL, CODIGO, NOME, ATIVO
    // it is 3, so columns 1 and 2 show and column 3, bound to ATIVO, is hidden. Without the check
    // column, CODIGO, NOME, ATIVO gives itens 2 and primeiraOculta 3, and the same columns show.
    // The count relies on the flag being the last field.
    const int itens = ComboBox1->count();
    const int primeiraOculta = multipla ? itens : itens + 1;
    colunas[ColunaSelecao].visible = multipla;
    colunas[ColunaSelecao].caption.clear();
    for (int c = 1; c < ColunaAtivo; ++c)
        colunas[std::size_t(c)].visible = c < primeiraOculta;
    colunas[ColunaAtivo].visible = false;
    cxGrid1DBTableView1->setColumns(std::move(colunas));
    ajustaColunas(itens);
}

void TF_PesquisaGlobal5Report::ajustaColunas(int itens) {
    QHeaderView* cabecalho = cxGrid1DBTableView1->horizontalHeader();
    // Up to three fields share the full width. With more, Interactive has to be set before
    // resizeColumnsToContents, because in Stretch mode the header sets the widths itself. An
    // earlier select may have left the other mode behind.
    if (itens > 3) {
        cabecalho->setSectionResizeMode(QHeaderView::Interactive);
        cabecalho->setStretchLastSection(false);
        cxGrid1DBTableView1->resizeColumnsToContents();
    } else {
        cabecalho->setSectionResizeMode(QHeaderView::Stretch);
    }
}

void TF_PesquisaGlobal5Report::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1DBTableView1->setFocus();
    }
    // Each opening starts with active rows only, and the boxes are set before localiza because it
    // reads them. A word left from an earlier opening is still in the field and takes part in this
    // search.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // A single hit of this first search stays listed: only a search the user starts picks it.
    localiza(false);
}

void TF_PesquisaGlobal5Report::B_OKClick() {
    done(QDialog::Accepted);
}

void TF_PesquisaGlobal5Report::B_CancelaClick() {
    done(QDialog::Rejected);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    localiza(true);
}

void TF_PesquisaGlobal5Report::localiza(bool escolheLinhaUnica) {
    // isHidden tells whether Open switched the panel off, while isVisible would also be false when
    // a parent is not on screen yet.
    const bool filtraAtivo = !pnlAtivo->isHidden();
    if (filtraAtivo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        korva::ui::information(this, tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    {
        korva::ui::WaitCursor espera;
        abreBase();
        Controles.aplica(*Query);
        if (filtraAtivo) {
            // Exactly one ticked box adds the condition, with 1 for active and 0 for inactive; two
            // ticked boxes add an empty line and list both. The line lands at the end of the SQL,
            // so it needs the word condition before its AND and no sort clause in between.
            const bool umaSituacao = chkAtivos->isChecked() != chkInativos->isChecked();
            const QString campo =
                m_campoAtivo.isEmpty() ? parametrosPesquisa.nomeCampoAtivo.toUpper() : m_campoAtivo;
            Query->addSql(umaSituacao ? QStringLiteral("AND %1 = :%2")
                                            .arg(korva::framework::campoEntreAspas(campo), kParametroSituacao)
                                      : QString());
            if (umaSituacao)
                Query->paramByName(kParametroSituacao).setAsInteger(chkAtivos->isChecked() ? 1 : 0);
        }
        Query->open();
    }
    if (Query->recordCount() >= 2)
        Query->first();
    else if (Query->recordCount() == 1 && escolheLinhaUnica)
        B_OK->click();
}

void TF_PesquisaGlobal5Report::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// Goes through B_LocalizaClick, so a filter change that leaves one row picks that row and closes
// the dialog.
void TF_PesquisaGlobal5Report::chkAtivosClick() {
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::chkInativosClick() {
    B_LocalizaClick();
}

// The callback gets the current mark of a row and returns the new one. visibleRows counts from 0
// and record numbers from 1, so row 0 is record 1. Rows the view leaves out keep their marks. The
// user's position is restored while the controls are still disabled, so the views do not follow
// the walk.
void TF_PesquisaGlobal5Report::marca(const std::function<int(int)>& novo) {
    if (!Query->active())
        Query->open();
    if (Query->isEmpty())
        return;
    const int atual = Query->recNo();
    {
        SemControles semControles(*Query);
        for (const int linha : cxGrid1DBTableView1->visibleRows()) {
            Query->setRecNo(linha + 1);
            Query->edit();
            korva::db::Field& sel = Query->fieldByName(m_campoSelecao.isEmpty() ? kSel : m_campoSelecao);
            sel.setAsInteger(novo(sel.asInteger()));
            Query->post();
        }
        Query->setRecNo(atual);
    }
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
    marca([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
    marca([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
    marca([](int atual) { return atual != 0 ? 0 : 1; });
}

void TF_PesquisaGlobal5Report::marcaLinhaAtual() {
    Query->edit();
    Query->fieldByName(m_campoSelecao.isEmpty() ? kSel : m_campoSelecao).setAsInteger(1);
    Query->post();
}

// In multiple selection the clicked row joins the marks already made: with row 7 marked, a double
// click on row 9 returns both.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    if (Query->isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        marcaLinhaAtual();
    B_OK->click();
}

// A selected cell keeps white on dark blue even for an inactive row. Otherwise the text turns red
// when the flag is anything but 1, an empty flag included, and only while the flag filter is
// offered.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(const korva::ui::CellContext& cell,
                                                                 korva::ui::CellStyle& style) {
    if (cell.selected) {
        style.background = kSelecionada;
        style.foreground = Qt::white;
        return;
    }
    style.foreground = Qt::black;
    if (!pnlAtivo->isHidden() && !m_campoAtivo.isEmpty() && cell.text(m_campoAtivo) != QStringLiteral("1"))
        style.foreground = Qt::red;
}

QStringList TF_PesquisaGlobal5Report::camposDaLinha() const {
    QStringList valores;
    for (int i = 0; i < Query->fieldCount(); ++i)
        valores << Query->field(i).asString();
    return valores;
}

// Two shapes come back. Single selection, or a data set of one row, gives every field of the
// current row, marked or not: 0, 7, Ana for SEL, CODIGO and NOME. Otherwise there is one value per
// marked row: with ResultField 1, marked rows with the codes 7 and 9 give 7, 9. No marks give an
// empty list, which differs from the nothing of a cancelled dialog.
QStringList TF_PesquisaGlobal5Report::resultado() {
    if (!parametrosPesquisa.utilizaMultiplasSelecao || Query->recordCount() == 1)
        return camposDaLinha();
    QStringList valores;
    const int campo = parametrosPesquisa.ResultField.toInt();
    SemControles semControles(*Query);
    korva::db::Field& sel = Query->fieldByName(m_campoSelecao.isEmpty() ? kSel : m_campoSelecao);
    // The walk covers the whole data set, so marked rows that the view does not show are returned
    // as well.
    for (Query->first(); !Query->eof(); Query->next())
        if (sel.asInteger() == 1)
            valores << Query->field(campo).asString();
    return valores;
}
