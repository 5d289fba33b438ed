// Re-sending a logged exchange as a host's user does it: the plug-in loaded with QLibrary on a fresh demo
// database, the console opened through the export, and its windows driven only through Qt widgets found
// by name, item-model roles, clicks and keys (the library's classes are its own copy, out of reach). The
// cloud API sandbox runs in this process on a free loopback port.
#include "apps/korva-cloud-sandbox/CloudSandbox.h"
#include "apps/korva-host/PluginLibrary.h"
#include "database/DatabaseFolder.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using korva::host::PluginLibrary;
using korva::test::MessageBoxAnswerer;

namespace {

const QColor Erro(0xFF, 0xAE, 0xAE);
const QColor Ajustada(0xFF, 0xFF, 0x93);
const QString Concluida = QStringLiteral("Execução das integrações concluida.");
const QByteArray CaminhoEscala = "/v1/escala-abate";
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

QWidget* novoConsole(const QList<QWidget*>& antes) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qstrcmp(widget->metaObject()->className(), "TF_ConsoleIntegracao") == 0 &&
            !antes.contains(widget))
            return widget;
    return nullptr;
}

/// Opens a non-blocking console through the export; the one it opened.
QWidget* abreConsole(PluginLibrary& library) {
    const QList<QWidget*> antes = QApplication::topLevelWidgets();
    library.openConsole(false);
    return novoConsole(antes);
}

/// Clicks the button of that name inside `janela`; false when there is none.
bool clica(QWidget* janela, const char* nome) {
    auto* botao = janela->findChild<QAbstractButton*>(QLatin1String(nome));
    if (!botao)
        return false;
    botao->click();
    return true;
}

/// Clicks the centre of a cell, scrolled into view first.
void clicaCelula(QAbstractItemView* view, const QModelIndex& celula) {
    view->scrollTo(celula);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(celula).center());
}

/// The column whose header reads `titulo`; -1 when none.
int coluna(const QAbstractItemModel* model, const QString& titulo) {
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == titulo)
            return c;
    return -1;
}

/// The first column holding check boxes; -1 when none (or no rows).
int colunaDeMarcar(const QAbstractItemModel* model) {
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->index(0, c).data(Qt::CheckStateRole).isValid())
            return c;
    return -1;
}

/// The first row with a cell showing `texto`; -1 when none.
int linhaComTexto(const QAbstractItemModel* model, const QString& texto) {
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == texto)
                return r;
    return -1;
}

QColor fundo(const QAbstractItemModel* model, int linha, int col) {
    return model->index(linha, col).data(Qt::BackgroundRole).value<QColor>();
}

/// The view's columns of the log, found by their captions.
struct ColunasDoLog {
    explicit ColunasDoLog(const QAbstractItemModel* model)
        : id(coluna(model, "Id")), situacao(coluna(model, "Situação")), chave(coluna(model, "Chave")),
          envio(coluna(model, "Arquivo (Enviado)")), marca(colunaDeMarcar(model)) {}
    bool completas() const { return id >= 0 && situacao >= 0 && chave >= 0 && envio >= 0 && marca >= 0; }
    int id, situacao, chave, envio, marca;
};

/// Moves the date box's day one back, typed as the user types it.
bool recuaUmDia(QWidget* janela, const char* caixa) {
    auto* data = janela->findChild<QWidget*>(QLatin1String(caixa));
    auto* texto = data ? data->findChild<QLineEdit*>() : nullptr;
    const QDate dia =
        texto ? QDate::fromString(texto->text().left(FormatoData.size()), FormatoData) : QDate();
    if (!dia.isValid())
        return false;
    const QString novo = dia.addDays(-1).toString(FormatoData) + texto->text().mid(FormatoData.size());
    texto->selectAll();
    QTest::keyClicks(texto, novo);
    QTest::keyClick(texto, Qt::Key_Tab);
    return texto->text() == novo;
}

/// What the viewer showed of the entry sent again.
struct Reenvio {
    int escolhida = 0; ///< Id of the entry in the error colour that was ticked
    int nova = 0;      ///< Id listed first after the execution
    QString corpoAntigo;
};

} // namespace

class TstHostE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void reenviaEscalaAbate_data();
    void reenviaEscalaAbate();

private:
    QSqlDatabase& db() { return m_connection->db(); }
    std::unique_ptr<korva::sandbox::CloudSandbox> sobeSandbox(bool falha);
    QString valor(const QString& sql);
    void selecionaRecurso(QWidget* console, const QString& nome);
    void reenviaNoVisualizador(QWidget* log, const QString& situacao, const QColor& corDaAnterior,
                               Reenvio& reenvio);

    QTemporaryDir m_dir;
    int m_bancos = 0;
    std::unique_ptr<korva::engine::Connection> m_connection;
    std::unique_ptr<PluginLibrary> m_library;
};

void TstHostE2e::initTestCase() {
    korva::engine::createDatabase(m_dir.filePath("modelo"), true);
    m_library = std::make_unique<PluginLibrary>();
}

// Every case starts on a copy of the demo database, handed to the library with no session rows.
void TstHostE2e::init() {
    const QDir modelo(m_dir.filePath("modelo"));
    const QString pasta = m_dir.filePath(QString::number(++m_bancos));
    QVERIFY(QDir().mkpath(pasta));
    for (const QString& arquivo : modelo.entryList(QDir::Files))
        QVERIFY(QFile::copy(modelo.filePath(arquivo), QDir(pasta).filePath(arquivo)));
    auto anterior = std::move(m_connection); // closed once the library holds the new one
    m_connection = std::make_unique<korva::engine::Connection>(pasta, "ADMIN");
    m_library->dbSync(db()); // the library lets go of the previous session first
}

void TstHostE2e::cleanupTestCase() {
    m_library->libExit();
    m_library.reset();
    m_connection.reset();
}

QString TstHostE2e::valor(const QString& sql) {
    QSqlQuery query(db());
    if (!query.exec(sql) || !query.next())
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query.value(0).toString();
}

// The sandbox with the cloud API's credentials as the database holds them; the API's address points at it.
std::unique_ptr<korva::sandbox::CloudSandbox> TstHostE2e::sobeSandbox(bool falha) {
    const QString api = "from korva_mat.integracao_api where nome = 'TESSIVARAPI'";
    korva::sandbox::Options opcoes;
    opcoes.user = valor("select usuario " + api);
    opcoes.password = valor("select senha " + api);
    opcoes.fail = falha;
    auto sandbox = std::make_unique<korva::sandbox::CloudSandbox>(opcoes);
    if (!sandbox->listen(0)) {
        qWarning("sandbox: %s", qPrintable(sandbox->errorString()));
        return nullptr;
    }
    QSqlQuery update(db());
    update.prepare("update korva_mat.integracao_api set url = ? where nome = 'TESSIVARAPI'");
    update.addBindValue(QStringLiteral("http://127.0.0.1:%1").arg(sandbox->port()));
    if (!update.exec() || update.numRowsAffected() != 1)
        return nullptr;
    return sandbox;
}

void TstHostE2e::selecionaRecurso(QWidget* console, const QString& nome) {
    auto* view = console->findChild<QAbstractItemView*>("view_Recurso");
    QVERIFY(view);
    const int linha = linhaComTexto(view->model(), nome);
    QVERIFY2(linha >= 0, qPrintable(nome));
    clicaCelula(view, view->model()->index(linha, 1));
    QCOMPARE(view->currentIndex().row(), linha);
}

// "Personalizado" back to yesterday, the first entry in the error colour ticked and executed; then the
// list as the search after the execution shows it.
void TstHostE2e::reenviaNoVisualizador(QWidget* log, const QString& situacao, const QColor& corDaAnterior,
                                       Reenvio& reenvio) {
    auto* periodo = log->findChild<QComboBox*>("combo_periodos");
    QVERIFY(periodo);
    const int personalizado = periodo->findText("Personalizado");
    QVERIFY(personalizado >= 0);
    periodo->setCurrentIndex(personalizado);
    emit periodo->activated(personalizado);
    QVERIFY(recuaUmDia(log, "edtDataInicial"));
    QVERIFY(clica(log, "B_Localiza"));

    auto* view = log->findChild<QAbstractItemView*>("view_log");
    QVERIFY(view);
    const QAbstractItemModel* model = view->model();
    const ColunasDoLog col(model);
    QVERIFY2(col.completas(), "a column of the log is missing");
    const int anteriores = model->rowCount();
    int linha = 0;
    while (linha < anteriores && fundo(model, linha, col.id) != Erro)
        ++linha;
    QVERIFY2(linha < anteriores, "no entry in the error colour");
    reenvio.escolhida = model->index(linha, col.id).data(Qt::EditRole).toInt();
    reenvio.corpoAntigo = model->index(linha, col.envio).data(Qt::EditRole).toString();
    const QString chave = model->index(linha, col.chave).data().toString();
    const QModelIndex marca = model->index(linha, col.marca);
    clicaCelula(view, marca);
    QCOMPARE(marca.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    MessageBoxAnswerer resposta(QMessageBox::Ok);
    QVERIFY(clica(log, "b_Executar"));
    QCOMPARE(resposta.count(), 1);
    const QString texto = resposta.box(0).text;
    QVERIFY2(texto.startsWith(Concluida + QStringLiteral("\n\n")), qPrintable(texto));
    // The summary counts the one entry on the side its new log row shows.
    const QString contagem = situacao == QStringLiteral("Resolvido")
                                 ? QStringLiteral("Reenviadas e aceitas: 1")
                                 : QStringLiteral("Falharam novamente: 1");
    QVERIFY2(texto.contains(contagem), qPrintable(texto));

    // Listed again: the new entry first, the earlier one as the database left it.
    QCOMPARE(model->rowCount(), anteriores + 1);
    reenvio.nova = model->index(0, col.id).data(Qt::EditRole).toInt();
    QVERIFY(reenvio.nova > reenvio.escolhida);
    QCOMPARE(model->index(0, col.situacao).data().toString(), situacao);
    QCOMPARE(model->index(0, col.chave).data().toString(), chave);
    const QModelIndexList anterior =
        model->match(model->index(0, col.id), Qt::EditRole, reenvio.escolhida, 1, Qt::MatchExactly);
    QCOMPARE(anterior.size(), 1);
    QCOMPARE(fundo(model, anterior.first().row(), col.id), corDaAnterior);
}

void TstHostE2e::reenviaEscalaAbate_data() {
    QTest::addColumn<bool>("falha");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QColor>("corDaAnterior");
    QTest::newRow("aceito") << false << "Resolvido" << Ajustada;
    QTest::newRow("sandbox falhando") << true << "Falha na Execução" << Erro;
}

void TstHostE2e::reenviaEscalaAbate() {
    QFETCH(bool, falha);
    QFETCH(QString, situacao);
    QFETCH(QColor, corDaAnterior);
    const auto sandbox = sobeSandbox(falha);
    QVERIFY(sandbox);
    QWidget* console = abreConsole(*m_library);
    QVERIFY(console);
    const auto fecha = qScopeGuard([console] { console->close(); });
    selecionaRecurso(console, "EscalaAbate");
    if (QTest::currentTestFailed())
        return;

    bool abriu = false;
    Reenvio reenvio;
    korva::test::whenModalOpens([&](QWidget* log) {
        if (log->objectName() != "F_ConsoleIntegracaoDetalheLog")
            return;
        abriu = true;
        reenviaNoVisualizador(log, situacao, corDaAnterior, reenvio);
        // A step that failed half-way may leave it without its exit button reached: end its run anyway.
        if (!clica(log, "B_Sair"))
            log->close();
    });
    QVERIFY(clica(console, "B_Detalhe"));
    QVERIFY(abriu);
    if (QTest::currentTestFailed())
        return;

    if (falha) {
        QVERIFY(sandbox->payloads().isEmpty());
        return;
    }
    // The body was rebuilt from the slaughter data of the entry's date and sent with PUT; the new entry
    // logs what was sent.
    QCOMPARE(sandbox->payloads().keys(), QList<QByteArray>{CaminhoEscala});
    const auto recebidos = sandbox->payloads().value(CaminhoEscala);
    QCOMPARE(recebidos.size(), 1);
    const korva::json::Json recebido = recebidos.first();
    QCOMPARE(QString::fromStdString(recebido.at("method").get<std::string>()), QStringLiteral("PUT"));
    const QString enviado =
        valor(QStringLiteral("select json_envio from korva_mat.integracao_log where id_integracao_log = %1")
                  .arg(reenvio.nova));
    QVERIFY(enviado != reenvio.corpoAntigo);
    QCOMPARE(korva::json::Json::parse(enviado.toStdString()), recebido.at("payload"));
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TstHostE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host_e2e.moc"
