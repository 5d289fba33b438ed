/*
 * Gives each console test a private copy of a demo database and helpers that operate the console,
 * its editor and its log viewer. A ConsoleFixture must exist first, because it opens the session
 * and attaches it as "Data_Base", the name under which the queries here find it. The window
 * helpers then locate a record by id in a form's query and translate its position into a grid row.
 * Exceptions that reach the application's handler are collected in the fixture.
 */
#include "ConsoleFixture.h"

#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "database/SiteProcedures.h"
#include "framework/C_PesquisaGlobal2.h"
#include "platform/app/Application.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/GridView.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QDir>
#include <QFile>
#include <QTest>

using korva::app::Application;

namespace {

// The demo database is built once per test program and copied for every fixture.
QString modelo() {
    // The folder is declared first because the flag's initialiser fills it. As function statics
    // both are set up on the first call, and the folder is deleted when the program ends.
    static QTemporaryDir pasta;
    static const bool criada = [] {
        korva::engine::createDatabase(pasta.path(), true);
        return true;
    }();
    Q_UNUSED(criada);
    return pasta.path();
}

// Copies plain files, not subfolders. QFile::copy never overwrites, so the target must not hold a
// file of the same name; a failed copy ends the program, so no test runs on half a database.
void copia(const QString& de, const QString& para) {
    const QDir origem(de);
    for (const QString& arquivo : origem.entryList(QDir::Files))
        if (!QFile::copy(origem.filePath(arquivo), QDir(para).filePath(arquivo)))
            qFatal("cannot copy %s", qPrintable(arquivo));
}

// Params are keyed by name without the colon. The query comes back unopened, so the caller chooses
// between open and execSql.
std::unique_ptr<korva::db::Query> consulta(const QString& sql, const QVariantMap& params) {
    auto query = std::make_unique<korva::db::Query>(QStringLiteral("Data_Base"));
    query->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query->paramByName(it.key()).setValue(it.value());
    return query;
}

} // namespace

ConsoleFixture::ConsoleFixture(const QString& user) {
    // The copy must be complete before the connection opens the folder, and the connection must
    // exist before it is attached.
    copia(modelo(), m_dir.path());
    m_connection = std::make_unique<korva::engine::Connection>(m_dir.path(), user);
    m_database.attach(&m_connection->db());
    Application::instance().setExceptionHandler(
        [this](const std::exception& error) { errors << QString::fromUtf8(error.what()); });
    // The dialog is created once and kept for later fixtures until encerraBiblioteca clears the
    // pointer.
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 =
            korva::framework::Form::create<TF_PesquisaGlobal2>(Application::instance().owner());
}

// The handler holds this fixture's address, so it is removed before errors goes away; the database
// lets go of the session while m_connection still exists.
ConsoleFixture::~ConsoleFixture() {
    Application::instance().setExceptionHandler({});
    m_database.detach();
}

QList<QVariantList> ConsoleFixture::rows(const QString& sql, const QVariantMap& params) {
    const auto query = consulta(sql, params);
    query->open();
    QList<QVariantList> result;
    for (int row = 0; row < query->rowCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < query->fieldCount(); ++column)
            values << query->value(row, column);
        result << values;
    }
    return result;
}

// Null can also mean that the first column itself is null, so it does not prove that no row was
// found.
QVariant ConsoleFixture::value(const QString& sql, const QVariantMap& params) {
    const QList<QVariantList> result = rows(sql, params);
    return result.isEmpty() ? QVariant() : result.first().first();
}

void ConsoleFixture::exec(const QString& sql, const QVariantMap& params) {
    consulta(sql, params)->execSql();
}

// The statement really runs: when it succeeds, its changes are made in this fixture's database.
QString ConsoleFixture::errorOf(const QString& sql, const QVariantMap& params) {
    try {
        exec(sql, params);
        return {};
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

void ConsoleFixture::defineProcedure(const QString& name, const QString& parameters, const QString& body) {
    korva::engine::site::define(session(), name, parameters, body);
}

QVariantList ConsoleFixture::job(qint64 number) {
    const auto result =
        rows(QStringLiteral("SELECT JOB, NEXT_DATE, LAST_DATE, BROKEN, INTERVAL, WHAT FROM DBA_JOBS "
                            "WHERE JOB = :JOB"),
             {{QStringLiteral("JOB"), double(number)}});
    return result.isEmpty() ? QVariantList() : result.first();
}

void encerraBiblioteca() {
    F_PesquisaGlobal2 = nullptr;
    Application::destroy();
}

double segundos(const QDateTime& a, const QDateTime& b) {
    return a.msecsTo(b) / 1000.0;
}

korva::framework::FormPtr<TF_ConsoleIntegracao> abreConsole() {
    auto console = korva::framework::makeForm<TF_ConsoleIntegracao>(Application::instance().owner());
    console->show();
    return console;
}

bool seleciona(TF_ConsoleIntegracao& console, int recurso) {
    return console.MainTable->locate(QStringLiteral("ID_INTEGRACAO_RECURSO"), double(recurso));
}

QList<int> recursos(TF_ConsoleIntegracao& console) {
    const int campo = console.MainTable->fieldIndex(QStringLiteral("ID_INTEGRACAO_RECURSO"));
    QList<int> ids;
    for (int row = 0; row < console.MainTable->rowCount(); ++row)
        ids << console.MainTable->value(row, campo).toInt();
    return ids;
}

bool noEditor(const std::function<void()>& abre,
              const std::function<void(TF_ConsoleIntegracaoDetalhe&)>& passo) {
    bool abriu = false;
    // Registered before abre runs, because abre does not return until the modal editor closes. A
    // window of another class is left alone and the result stays false.
    korva::test::whenModalOpens([&](QWidget* janela) {
        auto* editor = qobject_cast<TF_ConsoleIntegracaoDetalhe*>(janela);
        if (!editor)
            return;
        abriu = true;
        passo(*editor);
        // A step that failed half-way leaves the editor open: end its modal run without questions.
        if (editor->isVisible())
            editor->QDialog::done(QDialog::Rejected);
    });
    abre();
    return abriu;
}

korva::framework::FormPtr<TF_ConsoleIntegracaoDetalheLog> abreLog(TF_ConsoleIntegracao& console,
                                                                  ConsoleFixture& f) {
    auto log =
        korva::framework::makeForm<TF_ConsoleIntegracaoDetalheLog>(&console, Application::instance().owner());
    // Set before show, since the viewer's FormShow runs there. The lambda refers to f, so the
    // fixture must outlive the viewer.
    log->agoraLocal = [&f] { return f.agora(); };
    log->show();
    return log;
}

QList<int> entradas(const TF_ConsoleIntegracaoDetalheLog& log) {
    QList<int> ids;
    if (!log.Q_Log->active())
        return ids;
    const int campo = log.Q_Log->fieldIndex(QStringLiteral("ID_INTEGRACAO_LOG"));
    for (int row : log.view_log->visibleRows())
        ids << log.Q_Log->value(row, campo).toInt();
    return ids;
}

namespace {

// Grid rows and query rows are numbered separately, so each grid row is mapped to its query row
// before the id is compared. The tick goes through the model's check-state role, and the result is
// the model's answer.
bool marca(korva::ui::GridView* view, const QString& campoId, int id, bool marcado) {
    korva::db::Query* query = view->query();
    const int campo = query->fieldIndex(campoId);
    korva::ui::GridModel* model = view->gridModel();
    for (int viewRow = 0; viewRow < model->rowCount(); ++viewRow)
        if (query->value(model->dataRow(viewRow), campo).toInt() == id)
            return model->setData(model->index(viewRow, model->columnIndex(QStringLiteral("SELECIONADO"))),
                                  marcado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return false;
}

} // namespace

bool marcaEntrada(TF_ConsoleIntegracaoDetalheLog& log, int idLog, bool marcado) {
    return marca(log.view_log, QStringLiteral("ID_INTEGRACAO_LOG"), idLog, marcado);
}

// Finds the item in its query, focuses the entry it belongs to, expands that entry and searches
// the rows beneath. The current rows of both queries move.
int linhaDoItem(TF_ConsoleIntegracaoDetalheLog& log, int idItem) {
    korva::db::Query* itens = log.Q_Log_Item;
    if (!itens->active() || !itens->locate(QStringLiteral("ID_INTEGRACAO_LOG_ITEM"), double(idItem)))
        return -1;
    const int item = itens->currentRow();
    const int entrada = itens->fieldByName(QStringLiteral("ID_INTEGRACAO_LOG")).asInteger();
    if (!focaEntrada(log, entrada))
        return -1;
    korva::ui::GridModel* modelo = log.view_log->gridModel();
    const int linhaEntrada = modelo->viewRow(log.Q_Log->currentRow());
    modelo->setExpanded(linhaEntrada, true);
    // Item rows have a negative dataRow, so the loop ends at the next entry. With the entry at row
    // 2 and three items, rows 3 to 5 are candidates and row 6 stops it.
    for (int linha = linhaEntrada + 1; linha < modelo->rowCount() && modelo->dataRow(linha) < 0; ++linha)
        if (modelo->rowAt(linha).detailRow == item)
            return linha;
    return -1;
}

bool marcaItem(TF_ConsoleIntegracaoDetalheLog& log, int idItem) {
    const int linha = linhaDoItem(log, idItem);
    if (linha < 0)
        return false;
    korva::ui::GridView* view = log.view_log;
    // Scrolled into view first, because the click needs a cell rectangle inside the viewport.
    view->scrollTo(view->gridModel()->index(linha, 1));
    const int coluna = log.view_log_item->columnIndex(QStringLiteral("SELECIONADO"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->detailCellRect(linha, coluna).center());
    const int item = view->gridModel()->rowAt(linha).detailRow;
    return log.view_log_item->isChecked(item, coluna);
}

bool focaEntrada(TF_ConsoleIntegracaoDetalheLog& log, int idLog) {
    return log.Q_Log->locate(QStringLiteral("ID_INTEGRACAO_LOG"), double(idLog));
}
