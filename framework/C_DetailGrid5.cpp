/*
 * Edits one record of a query that the caller passes in. NovoRegistro, AlteraRegistro and
 * ConsultaRegistro set MainTable and run the window modally, while ExcluiRegistro deletes without
 * showing it. Saving and deleting follow one path: send the cached changes inside a transaction,
 * call OnCommit, commit, and only then clear the cache. Without update permission, AlteraRegistro
 * raises SaveObjectsNow; FormActivate then switches the controls off and keeps their states in
 * m_saved until restauraObjetos puts them back. FormClose decides what happens to changes not yet
 * saved.
 */
#include "framework/C_DetailGrid5.h"

#include "framework/C_OrdenacaoSql.h"
#include "framework/C_Permissoes.h"

#include "common/U_Funcoes.h"
#include "platform/db/Database.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Style.h"

#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

using korva::db::DataSetState;
using korva::db::Query;
using korva::framework::CloseAction;
using korva::ui::Answer;
using korva::ui::EnterKeyFilter;

namespace {

// The kinds of control the read-only mode switches off: exactly these classes, no subclass.
template <class T> bool exatamente(const QObject* o) {
    // A subclass that declares Q_OBJECT has a meta-object of its own and fails this comparison,
    // where qobject_cast would accept it.
    return o->metaObject() == &T::staticMetaObject;
}

// Objects the window owns by name: Qt's own helpers inside widgets carry no name or a "qt_" one.
bool componente(const QObject* o) {
    return !o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : Form(parent), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("F_DetailGrid5"));
    // System menu and minimise only: without the customize hint a window manager adds Maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(korva::ui::platformFont(8));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    Panel_ToolBar = new korva::ui::ToolBarFrame(this);
    m_layout->addWidget(Panel_ToolBar);
    ToolBar1 = Panel_ToolBar->toolBar();
    Template_Separator1 = ToolBar1->addSeparator(QStringLiteral("Template_Separator1"), 5);
    B_Novo = ToolBar1->addButton(QStringLiteral("B_Novo"), {}, korva::ui::Glyph::New);
    B_Grava = ToolBar1->addButton(QStringLiteral("B_Grava"), {}, korva::ui::Glyph::Save);
    Template_Separator2 = ToolBar1->addSeparator(QStringLiteral("Template_Separator2"), 8);
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), {}, korva::ui::Glyph::Exit);
    onClick(B_Novo, [this] { B_NovoClick(); });
    onClick(B_Grava, [this] { B_GravaClick(); });
    onClick(B_Sair, [this] { B_SairClick(); });

    PopupMenu1 = new korva::ui::ShortcutMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->addItem(QStringLiteral("Novo1"), {}, QKeySequence(Qt::Key_Insert),
                                [this] { Novo1Click(); });
    Grava1 = PopupMenu1->addItem(QStringLiteral("Grava1"), {}, QKeySequence(Qt::CTRL | Qt::Key_S),
                                 [this] { Grava1Click(); });
    N1 = PopupMenu1->addSeparator(QStringLiteral("N1"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), {}, QKeySequence(Qt::Key_Escape),
                                [this] { Sair1Click(); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto item2 = [this](const char* nome, const QKeySequence& tecla) {
        QAction* acao = PopupMenu2->addAction(QString());
        acao->setObjectName(QString::fromLatin1(nome));
        acao->setShortcuts(korva::ui::withKeypadEnter(tecla));
        return acao;
    };
    Adiciona1 = item2("Adiciona1", QKeySequence(Qt::Key_Insert));
    Modifica1 = item2("Modifica1", QKeySequence(Qt::Key_Return));
    Exclui1 = item2("Exclui1", QKeySequence(Qt::CTRL | Qt::Key_Delete));

    new EnterKeyFilter(this, [this](QWidget* focused) { return FormKeyPress(focused); });
    // Does nothing by default, so that Grava and ExcluiRegistro can call OnCommit without testing
    // whether one was assigned.
    OnCommit = [](bool) {};
    OnCancel = [] {};
    retranslateUi();
    resize(525, 347);
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::retranslateUi() {
    setWindowTitle(tr("F_DetailGrid5"));
    B_Novo->setText(tr("&Novo"));
    B_Novo->setToolTip(tr("Gravar e inserir um registro"));
    B_Grava->setText(tr("&Grava"));
    B_Grava->setToolTip(tr("Gravar e fechar a tela"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    Novo1->setText(tr("&Novo"));
    Grava1->setText(tr("&Grava"));
    Sair1->setText(tr("&Sair"));
    Adiciona1->setText(tr("&Adiciona"));
    Modifica1->setText(tr("&Modifica"));
    Exclui1->setText(tr("&Exclui"));
}

// Puts the empty callbacks back, so a handler assigned before FormCreate runs is lost; assign
// OnCommit and OnCancel after it.
void TF_DetailGrid5::FormCreate() {
    OnCommit = [](bool) {};
    OnCancel = [] {};
    // Remembers the control that has the focus at creation, so FormShow can start there at each
    // showing. It may be null, which FormShow tests.
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow() {
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

void TF_DetailGrid5::lePermissoes() {
    const korva::framework::Permissoes p = korva::framework::lePermissoes();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
}

// False as long as no table has been assigned, so FormClose and cancelaEdicao can rely on it at
// any time.
bool TF_DetailGrid5::editando() const {
    return MainTable &&
           (MainTable->state() == DataSetState::Edit || MainTable->state() == DataSetState::Insert);
}

void TF_DetailGrid5::cancelaEdicao() {
    if (editando())
        MainTable->cancel();
}

// Undoes the read-only mode of an earlier showing and clears its request, so that the controls
// work for the new record.
void TF_DetailGrid5::NovoRegistro(Query* MTable) {
    MainTable = MTable;
    lePermissoes();
    restauraObjetos();
    SaveObjectsNow = false;
    Novo();
    exec();
    // exec() returns once the window is closed. After B_NovoClick the table already stands on a
    // fresh insert; if the user leaves without filling it in, this drops the empty record.
    cancelaEdicao();
}

void TF_DetailGrid5::AlteraRegistro(Query* MTable) {
    MainTable = MTable;
    lePermissoes();
    // An earlier read-only showing moved OnShow into the first saved entry. It is copied and not
    // moved, because restauraObjetos reads that entry again.
    if (!OnShow && !m_saved.empty())
        OnShow = m_saved.front().OnShow;
    // Only a request: the controls are switched off in FormActivate, once the window is up.
    SaveObjectsNow = NO_Update;
    Altera();
    exec();
    cancelaEdicao();
}

// Retorno counts only when Pergunta is false, as an answer the caller already has; otherwise the
// user's reply overwrites it. Anything but Yes leaves the table untouched.
void TF_DetailGrid5::ExcluiRegistro(Query* MTable, bool Pergunta, Answer Retorno) {
    if (Pergunta)
        Retorno = korva::ui::confirm(this, tr("Deseja excluir registro?", "IDS_0"));
    if (Retorno != Answer::Yes)
        return;
    MainTable = MTable;
    korva::db::Database& banco = MainTable->database();
    // A transaction already open is joined, and the commit or rollback below ends that one too.
    if (!banco.inTransaction())
        banco.startTransaction();
    try {
        MainTable->remove();
        MainTable->applyUpdates();
        // Called before the commit, so an exception from the handler also rolls back the deletion.
        // The argument is true for a deletion and false for a save.
        OnCommit(true);
        // Tested again because the handler may have ended the transaction itself.
        if (banco.inTransaction())
            banco.commit();
    } catch (...) {
        if (banco.inTransaction())
            banco.rollback();
        // The rollback undoes the database side only; Cancela takes the deletion out of the
        // query's cache as well. The error then goes on to the caller.
        Cancela();
        throw;
    }
    // Comes after the database commit, so that on an earlier failure the cached changes are still
    // there to be cancelled.
    MainTable->commitUpdates();
}

void TF_DetailGrid5::ConsultaRegistro(Query* MTable) {
    MainTable = MTable;
    const std::pair<QObject*, bool> estados[] = {{B_Grava, B_Grava->isEnabled()},
                                                 {B_Novo, B_Novo->isEnabled()},
                                                 {Grava1, Grava1->isEnabled()},
                                                 {Novo1, Novo1->isEnabled()}};
    // Restores the states found on entry, even if exec() throws. A button that was already
    // disabled stays disabled, which a plain setEnabled(true) would not respect.
    const auto restaura = qScopeGuard([&] {
        B_Grava->setEnabled(estados[0].second);
        B_Novo->setEnabled(estados[1].second);
        Grava1->setEnabled(estados[2].second);
        Novo1->setEnabled(estados[3].second);
    });
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    exec();
}

void TF_DetailGrid5::Novo() {
    MainTable->insert();
}

void TF_DetailGrid5::Altera() {
    MainTable->edit();
}

void TF_DetailGrid5::Grava() {
    korva::db::Database& banco = MainTable->database();
    if (!banco.inTransaction())
        banco.startTransaction();
    try {
        MainTable->post();
        MainTable->applyUpdates();
        OnCommit(false);
        if (banco.inTransaction())
            banco.commit();
    } catch (...) {
        if (banco.inTransaction())
            banco.rollback();
        // Puts the record back into edit after the rollback, so that the user can correct it. The
        // rethrow keeps B_GravaClick from reaching close(), and the window stays open with the
        // data.
        Altera();
        throw;
    }
    MainTable->commitUpdates();
}

void TF_DetailGrid5::Cancela() {
    MainTable->cancelUpdates();
}

// Does what leaving the focused control would do, for actions that do not move the focus, such as
// a shortcut. Without it, a value still being typed would not reach the record before a save.
void TF_DetailGrid5::ExecutaOnExit() {
    QPointer<QWidget> focado = focusWidget();
    auto* edit = qobject_cast<korva::ui::DBEdit*>(focado.data());
    // The exit handler is taken off the control so that clearing the focus cannot run it; it is
    // called once, at the end, after the value has been written.
    std::function<void(QWidget*)> saida = edit ? std::exchange(edit->onExit, nullptr) : nullptr;
    // Runs on failure too: the handler is put back first, then the focus returns to the same
    // control. The QPointer guards against a handler that destroyed the control.
    const auto devolve = qScopeGuard([&] {
        if (edit && focado)
            edit->onExit = saida;
        if (focado && focado->isEnabled() && focado->isVisible() && focado->focusPolicy() != Qt::NoFocus)
            focado->setFocus();
    });
    // Write explicitly first, so that a value the field refuses stops the save.
    if (edit)
        edit->updateRecord();
    else if (auto* memo = qobject_cast<korva::ui::DBMemo*>(focado.data()))
        memo->updateRecord();
    korva::ui::clearActiveControl(this);
    if (saida)
        saida(edit);
}

void TF_DetailGrid5::restauraObjetos() {
    for (std::size_t i = 0; i < m_saved.size(); ++i) {
        const TSavedObject& s = m_saved[i];
        // The first entry stands for no control; it only carries the OnShow handler.
        if (i == 0) {
            OnShow = s.OnShow;
        } else if (auto* grade = qobject_cast<korva::ui::DBGrid*>(s.SavedObject.data())) {
            grade->setReadOnly(s.ReadOnly);
        } else if (auto* acao = qobject_cast<QAction*>(s.SavedObject.data())) {
            acao->setEnabled(s.Enabled);
        } else if (auto* widget = qobject_cast<QWidget*>(s.SavedObject.data())) {
            widget->setEnabled(s.Enabled);
        }
    }
    m_saved.clear();
}

void TF_DetailGrid5::salvaObjetos() {
    // A second read-only showing saves the states the controls had before the first one.
    if (!m_saved.empty())
        restauraObjetos();
    // Takes OnShow away for the read-only showing. This entry must stay first, since
    // restauraObjetos and AlteraRegistro look for the handler there.
    m_saved.push_back({nullptr, QString(), true, false, std::exchange(OnShow, nullptr)});
    for (QObject* o : findChildren<QObject*>()) {
        if (!componente(o))
            continue;
        TSavedObject s{o, QString::fromLatin1(o->metaObject()->className()), true, false, nullptr};
        // B_Sair here and Sair1 below are spared, so that the window can still be closed.
        if (exatamente<korva::ui::ToolButton>(o) && o != B_Sair) {
            auto* botao = static_cast<QWidget*>(o);
            s.Enabled = botao->isEnabled();
            botao->setEnabled(false);
        } else if (exatamente<QAction>(o) && o != Sair1) {
            auto* acao = static_cast<QAction*>(o);
            s.Enabled = acao->isEnabled();
            acao->setEnabled(false);
        } else if (exatamente<korva::ui::DBGrid>(o)) {
            auto* grade = static_cast<korva::ui::DBGrid*>(o);
            s.ReadOnly = grade->isReadOnly();
            grade->setReadOnly(true);
        } else {
            // Other kinds of control are neither changed nor saved, so restoring cannot touch
            // them.
            continue;
        }
        m_saved.push_back(std::move(s));
    }
}

void TF_DetailGrid5::FormActivate() {
    if (!SaveObjectsNow)
        return;
    // Cleared before the window is raised, so that a further activation does not save the controls
    // again in their switched-off state.
    SaveObjectsNow = false;
    korva::ui::bringToFront(this);
    salvaObjetos();
}

void TF_DetailGrid5::FormClose(CloseAction& action) {
    if (!MainTable || NO_Update)
        return;
    // Writes the value still in the focused control first; otherwise the test for changes below
    // would miss the last thing typed.
    if (editando())
        ExecutaOnExit();
    // Asks only when the query caches its updates and there is something to lose: changes waiting
    // in the cache or a current record that differs.
    if (!MainTable->cachedUpdates() || !(MainTable->updatesPending() || RegistroAlterado(MainTable)))
        return;
    switch (korva::ui::confirm(this, tr("Dados alterados. Deseja gravar o registro?", "IDS_1"),
                               korva::ui::Buttons::YesNoCancel)) {
    case Answer::Yes:
        Grava();
        break;
    case Answer::No:
        Cancela();
        break;
    default:
        // Cancel, or any other answer, keeps the window open.
        action = CloseAction::None;
        break;
    }
}

EnterKeyFilter::Action TF_DetailGrid5::FormKeyPress(QWidget* focused) {
    return EnterKeyFilter::Rules::detailForm()(focused);
}

void TF_DetailGrid5::B_NovoClick() {
    // An exception here or in Grava stops the handler before Novo, so a record that was refused is
    // not replaced by an empty one.
    ExecutaOnExit();
    Grava();
    Novo();
    // The window stays on screen, so OnShow is called by hand to prepare it for the next record,
    // with B_Novo as the sender.
    if (OnShow)
        OnShow(B_Novo);
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick() {
    close();
}

// The menu items go through the buttons, so shortcut and click share one handler.
void TF_DetailGrid5::Novo1Click() {
    B_Novo->click();
}
void TF_DetailGrid5::Grava1Click() {
    B_Grava->click();
}
void TF_DetailGrid5::Sair1Click() {
    B_Sair->click();
}

void TF_DetailGrid5::CliqueTitulo(korva::ui::DBGrid* grid, const QString& fieldName) {
    // A click on a grid without a data source, or on a source without a query, does nothing.
    if (Query* query = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr)
        korva::framework::ordenaConsulta(*query, korva::framework::linhaOrderBy(fieldName),
                                         korva::framework::RegraWhere::SemOrderBy);
}
