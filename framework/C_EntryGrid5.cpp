/*
 * Builds a list window in its constructor and then lets events drive it: FormShow reads the user's
 * rights and opens MainTable, whose afterOpen, afterPost and afterDelete handlers call
 * Ativa_Desativa_Botoes to set buttons and menu items again. A menu item presses its button, and
 * the button calls a virtual click method, so a derived window overrides one method for both.
 * Q_Criterio_Filtro2 keeps the filter criteria between two uses of the dialog until FormClose
 * closes it. Title clicks find the query behind the grid and give it a new order line.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/C_FiltroGlobal2.h"
#include "framework/C_OrdenacaoSql.h"
#include "framework/C_Permissoes.h"
#include "framework/U_Listagem5.h"

#include "common/U_Funcoes.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Style.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QVBoxLayout>

using korva::db::Query;
using korva::framework::CloseAction;
using korva::ui::EnterKeyFilter;
using korva::ui::Glyph;

namespace {

// Tests the explicit hidden flag and not isVisible, which is false for every child while the
// window itself is not shown; with isVisible, buttons would be skipped when their state is set
// before the window appears.
bool visivel(const QWidget* w) {
    return !w->isHidden();
}

} // namespace

// The order matters: ToolBar1 must exist before criaBotoes, and retranslateUi writes to the
// buttons and menu items, so it follows criaBotoes and criaMenu. Called from a constructor,
// retranslateUi runs this class's version even when a derived window overrides it.
TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : Form(parent), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setFont(korva::ui::platformFont(8));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    Template_Panel1 = new QWidget(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    Template_Panel1->setFixedHeight(41);
    auto* painel = new QVBoxLayout(Template_Panel1);
    painel->setContentsMargins(0, 0, 0, 0);
    Panel_ToolBar = new korva::ui::ToolBarFrame(Template_Panel1);
    painel->addWidget(Panel_ToolBar);
    painel->addStretch(1);
    m_layout->addWidget(Template_Panel1);
    ToolBar1 = Panel_ToolBar->toolBar();
    criaBotoes();
    criaMenu();
    criaConsultas();
    // With key preview off, Enter reaches FormKeyPress only when the form itself has the focus;
    // otherwise the answer is Keep. The flag is read at each call, so setKeyPreview also works
    // after construction.
    new EnterKeyFilter(this, [this](QWidget* focused) {
        return m_keyPreview || focused == this ? FormKeyPress(focused) : EnterKeyFilter::Action::Keep;
    });
    retranslateUi();
    resize(619, 323);
}

TF_EntryGrid5::~TF_EntryGrid5() = default;

// The buttons start without captions, which retranslateUi fills in. The click lambdas call virtual
// methods, so overrides run without a new connection. B_Pesquisa_Principal starts hidden and gets
// no handler here, so a window that shows it has to connect it.
void TF_EntryGrid5::criaBotoes() {
    Template_Separator1 = ToolBar1->addSeparator(QStringLiteral("Template_Separator1"), 5);
    B_Novo = ToolBar1->addButton(QStringLiteral("B_Novo"), {}, Glyph::New);
    B_Altera = ToolBar1->addButton(QStringLiteral("B_Altera"), {}, Glyph::Edit);
    B_Exclui = ToolBar1->addButton(QStringLiteral("B_Exclui"), {}, Glyph::Delete);
    Template_Separator2 = ToolBar1->addSeparator(QStringLiteral("Template_Separator2"), 8);
    B_Localiza = ToolBar1->addButton(QStringLiteral("B_Localiza"), {}, Glyph::Find);
    B_Pesquisa_Principal = ToolBar1->addButton(QStringLiteral("B_Pesquisa_Principal"), {}, Glyph::Find);
    B_Pesquisa_Principal->hide();
    B_Filtro = ToolBar1->addButton(QStringLiteral("B_Filtro"), {}, Glyph::Filter);
    B_Print = ToolBar1->addButton(QStringLiteral("B_Print"), {}, Glyph::Print);
    Template_Separator3 = ToolBar1->addSeparator(QStringLiteral("Template_Separator3"), 8);
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), {}, Glyph::Exit);
    onClick(B_Novo, [this] { B_NovoClick(); });
    onClick(B_Altera, [this] { B_AlteraClick(); });
    onClick(B_Exclui, [this] { B_ExcluiClick(); });
    onClick(B_Localiza, [this] { B_LocalizaClick(); });
    onClick(B_Filtro, [this] { B_FiltroClick(); });
    onClick(B_Print, [this] { B_PrintClick(); });
    onClick(B_Sair, [this] { B_SairClick(); });
}

void TF_EntryGrid5::criaMenu() {
    PopupMenu1 = new korva::ui::ShortcutMenu(this, QStringLiteral("PopupMenu1"));
    // A pointer to a virtual member function still dispatches virtually, so the override of a
    // derived window is the one that runs.
    auto item = [this](const char* nome, const QKeySequence& tecla, void (TF_EntryGrid5::*handler)()) {
        return PopupMenu1->addItem(QString::fromLatin1(nome), {}, tecla,
                                   [this, handler] { (this->*handler)(); });
    };
    Novo1 = item("Novo1", QKeySequence(Qt::Key_Insert), &TF_EntryGrid5::Novo1Click);
    Altera1 = item("Altera1", QKeySequence(Qt::ALT | Qt::Key_Return), &TF_EntryGrid5::Altera1Click);
    Exclui1 = item("Exclui1", QKeySequence(Qt::CTRL | Qt::Key_Delete), &TF_EntryGrid5::Exclui1Click);
    N1 = PopupMenu1->addSeparator(QStringLiteral("N1"));
    Filtro1 = item("Filtro1", QKeySequence(Qt::CTRL | Qt::Key_F), &TF_EntryGrid5::Filtro1Click);
    Imprime1 = item("Imprime1", QKeySequence(Qt::CTRL | Qt::Key_P), &TF_EntryGrid5::Imprime1Click);
    N2 = PopupMenu1->addSeparator(QStringLiteral("N2"));
    Sair1 = item("Sair1", QKeySequence(Qt::ALT | Qt::Key_F4), &TF_EntryGrid5::Sair1Click);
}

void TF_EntryGrid5::criaConsultas() {
    MainTable = new Query(QStringLiteral("Data_Base"), this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    UPD_MainTable = new korva::db::UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->setCachedUpdates(true);
    MainTable->setUpdateObject(UPD_MainTable);
    MainTable->afterOpen = [this](Query&) { MainTableAfterOpen(); };
    MainTable->afterPost = [this](Query&) { MainTableAfterPost(); };
    MainTable->afterDelete = [this](Query&) { MainTableAfterDelete(); };
    DS_MainTable = new korva::db::DataSource(MainTable, this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));

    Q_Criterio_Filtro2 = new Query(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Upd_Criterio = new korva::db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    // The false gives lower-case column names while the dialog's own table uses upper case;
    // copiaCriterios therefore matches columns by position.
    korva::framework::preparaTabelaCriterios(*Q_Criterio_Filtro2, *Upd_Criterio, false);
}

void TF_EntryGrid5::retranslateUi() {
    setWindowTitle(tr("EntryGrid5"));
    B_Novo->setText(tr("&Novo"));
    B_Altera->setText(tr("&Altera"));
    B_Exclui->setText(tr("&Exclui"));
    B_Localiza->setText(tr("&Localiza"));
    B_Pesquisa_Principal->setText(tr("&Pesquisa"));
    B_Filtro->setText(tr("&Filtro"));
    B_Print->setText(tr("&Imprime"));
    B_Sair->setText(tr("&Sair"));
    // New and Find carry their hints without showing them.
    B_Novo->setStatusTip(tr("Cria um novo registro"));
    B_Altera->setToolTip(tr("Altera o registro corrente"));
    B_Exclui->setToolTip(tr("Exclui o registro corrente"));
    B_Localiza->setStatusTip(tr("Localiza um registro"));
    B_Pesquisa_Principal->setToolTip(tr("Localiza um registro"));
    B_Filtro->setToolTip(tr("Filtra os dados"));
    B_Print->setToolTip(tr("Imprime relatório de conferência"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    // Menu captions are copied from the buttons, so this has to come after the button texts are
    // set.
    const std::pair<QAction*, korva::ui::ToolButton*> itens[] = {{Novo1, B_Novo},     {Altera1, B_Altera},
                                                                 {Exclui1, B_Exclui}, {Filtro1, B_Filtro},
                                                                 {Imprime1, B_Print}, {Sair1, B_Sair}};
    for (const auto& [acao, botao] : itens)
        acao->setText(botao->text());
}

// The rights must be read before MainTable opens, because afterOpen already runs
// Ativa_Desativa_Botoes, which uses NO_Insert and NO_Delete.
void TF_EntryGrid5::FormShow() {
    Q_Criterio_Filtro2->open();
    QCoreApplication::processEvents();
    const korva::framework::Permissoes p = korva::framework::lePermissoes();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
    MainTable->open();
    Ativa_Desativa_Botoes();
}

// Example: an open list without rows and without restrictions leaves New enabled and Alter, Print
// and Delete disabled; the first posted record enables them through MainTableAfterPost. With
// NO_Delete set, a visible Delete stays off whatever the rows.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->setEnabled(!NO_Insert);
    // active() comes first so that isEmpty() is not asked of a closed query.
    const bool temLinhas = MainTable->active() && !MainTable->isEmpty();
    if (visivel(B_Altera))
        B_Altera->setEnabled(temLinhas);
    if (visivel(B_Print))
        B_Print->setEnabled(temLinhas);
    if (visivel(B_Exclui))
        B_Exclui->setEnabled(temLinhas && !NO_Delete);
    // Copied last, so an item whose button is hidden repeats the state that button last had.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

// The table's own statement returns no rows; its content came from copiaCriterios, so opening it
// again in FormShow starts without criteria.
void TF_EntryGrid5::FormClose(CloseAction&) {
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::FormDestroy() {
    MainTable->close();
}

EnterKeyFilter::Action TF_EntryGrid5::FormKeyPress(QWidget* focused) {
    return EnterKeyFilter::Rules::listForm()(focused);
}

void TF_EntryGrid5::B_LocalizaClick() {
    korva::ui::clearActiveControl(this);
}

// The remembered criteria go into the dialog before Filtro, which shows the rows it finds there.
// They are copied back only when OK is true, so a cancelled dialog or refused criteria leave the
// former ones remembered.
void TF_EntryGrid5::B_FiltroClick() {
    const auto dialogo = korva::framework::makeForm<TF_FiltroGlobal2>(this);
    F_FiltroGlobal2 = dialogo.get();
    // Declared after dialogo, so it runs before the dialog is destroyed, also when an exception
    // leaves the method; the member is not left pointing to a dead dialog.
    const auto esquece = qScopeGuard([this] { F_FiltroGlobal2 = nullptr; });
    korva::framework::copiaCriterios(*Q_Criterio_Filtro2, *dialogo->Q_Criterio);
    dialogo->Filtro(MainTable);
    if (dialogo->OK)
        korva::framework::copiaCriterios(*dialogo->Q_Criterio, *Q_Criterio_Filtro2);
}

// Returns without a message when the window supplied nothing to print. The listing is a local
// object, so it exists only until this method returns.
void TF_EntryGrid5::B_PrintClick() {
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    TF_Listagem5 listagem;
    if (Grid)
        listagem.CriaRelatorio(Grid);
    else if (cxGridTV)
        listagem.CriaRelatorio(cxGridTV);
    else
        listagem.CriaRelatorio(cxGridBandTV, TF_Listagem5::TipoVisao::Bandas);
    listagem.QRLabel1->caption = tr("Listagem ", "IDS_0") + windowTitle();
    korva::report::preview(listagem, this);
}

void TF_EntryGrid5::B_SairClick() {
    close();
}

// Going through click() keeps one path for menu and toolbar; the five handlers below do the same
// with their own buttons.
void TF_EntryGrid5::Novo1Click() {
    B_Novo->click();
}
void TF_EntryGrid5::Altera1Click() {
    B_Altera->click();
}
void TF_EntryGrid5::Exclui1Click() {
    B_Exclui->click();
}
void TF_EntryGrid5::Filtro1Click() {
    B_Filtro->click();
}
void TF_EntryGrid5::Imprime1Click() {
    B_Print->click();
}
void TF_EntryGrid5::Sair1Click() {
    B_Sair->click();
}

// An override has to call this version or Ativa_Desativa_Botoes itself, or the buttons stop
// following the rows; the same holds for the post and delete handlers.
void TF_EntryGrid5::MainTableAfterOpen() {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterPost() {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterDelete() {
    Ativa_Desativa_Botoes();
}

// A null grid, a grid without data source or a source without query ends here with nothing
// changed.
void TF_EntryGrid5::CliqueTitulo(korva::ui::DBGrid* grid, const QString& fieldName) {
    Query* query = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
    if (query)
        korva::framework::ordenaConsulta(*query, korva::framework::linhaOrderBy(fieldName),
                                         korva::framework::RegraWhere::SeAusente);
}

// The column comes from the view's current index and not from the unnamed parameter; without a
// current cell it is -1 and nothing happens. Example: column 2 already sorted ascending gives
// DESC, while column 2 sorted descending, or a sort on another column, gives ASC.
void TF_EntryGrid5::CliqueTituloCxGrid(korva::ui::GridView* pGrid, int) {
    const int coluna = pGrid->currentIndex().column();
    if (coluna < 0)
        return;
    const korva::ui::GridModel* modelo = pGrid->gridModel();
    const bool crescente = modelo->sortColumn() == coluna && modelo->sortOrder() == Qt::AscendingOrder;
    const QString direcao = IIF(crescente, QStringLiteral("DESC"), QStringLiteral("ASC")).toString();
    // Looks for a view with the same object name inside this window and uses its query; when there
    // is none, the clicked view supplies its own.
    auto* visao = findChild<korva::ui::GridView*>(pGrid->objectName());
    Query* query = (visao ? visao : pGrid)->query();
    if (query)
        korva::framework::ordenaConsulta(
            *query, korva::framework::linhaOrderBy(modelo->columns()[std::size_t(coluna)].fieldName, direcao),
            korva::framework::RegraWhere::SeAusente);
}
