// The error window: ordinary and accounting errors, the technical information, errors in a row.
#include "tests/search/BaseTeste.h"

#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/app/Error.h"
#include "platform/app/LanguageDispatcher.h"
#include "platform/db/Query.h"
#include "platform/ui/GridView.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>

using korva::test::MessageBoxAnswerer;
using korva::test::whenModalOpens;

namespace {

// What one modal showing looked like.
struct Exibicao {
    QString classe;
    QString texto;
    int linhas = -1;
};

const QString kRegistra =
    QStringLiteral("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, SYSDATE, :chave, "
                   "'NFP', 'DOC', 'Sem "
                   "conta contábil'); END;");

} // namespace

class TstErro : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void erroComumMostraTextoDoBanco_data();
    void erroComumMostraTextoDoBanco();
    void copiaInformacoesTecnicas();
    void contabil_data();
    void contabil();
    void doisErrosSeguidos();
    void erroComJanelaNaTela();
    void falhaNaTraducaoNaoMostra();
    void manipuladorDaAplicacao();
    void traducao();

private:
    /// Runs Translate, recording the first modal window it shows and closing it with Enter.
    std::optional<Exibicao> traduz(const QString& mensagem, const std::function<void()>& naTela = {});
    int inconsistenciasGravadas() {
        return m_base->valor("select count(*) from KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt();
    }

    std::unique_ptr<BaseTeste> m_base;
    Qt::Key m_teclaFecha = Qt::Key_Return; ///< the key that closes the error window (Fechar1)
    Qt::KeyboardModifiers m_modificadoresFecha;
    korva::framework::FormPtr<TF_Erro> m_erro;
};

void TstErro::init() {
    m_base = std::make_unique<BaseTeste>();
    m_base->exec("insert into KORVA.ERRO_MENSAGEM (CODIGO, MENSAGEM) values ('ORA-20555', :texto)",
                 {{"texto", "Primeira linha\nSegunda linha"}});
    m_erro = korva::framework::makeForm<TF_Erro>();
}

void TstErro::cleanup() {
    m_erro.reset();
    m_base.reset();
}

std::optional<Exibicao> TstErro::traduz(const QString& mensagem, const std::function<void()>& naTela) {
    std::optional<Exibicao> visto;
    whenModalOpens(
        [&](QWidget* janela) {
            visto = Exibicao{QString::fromLatin1(janela->metaObject()->className()), {}, -1};
            if (auto* erro = qobject_cast<TF_Erro*>(janela)) {
                visto->texto = erro->Memo1->toPlainText();
                if (naTela)
                    naTela();
                erro->activateWindow();
                if (!QTest::qWaitForWindowActive(erro))
                    qWarning("the error window did not become active");
                erro->Memo1->setFocus();
                QTest::keyClick(erro->Memo1, m_teclaFecha, m_modificadoresFecha);
            } else if (auto* lista = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(janela)) {
                visto->linhas = lista->cxGrid1DBTableView1->model()->rowCount();
                pressiona(lista->cxGrid1DBTableView1, Qt::Key_Escape);
            }
        },
        500);
    m_erro->Translate(nullptr, korva::Error(mensagem));
    QTest::qWait(600); // lets a showing that did not happen time out
    return visto;
}

void TstErro::erroComumMostraTextoDoBanco_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter do teclado numérico") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

// Shown with the database's text, and closed by Enter (Fechar1) from either keyboard.
void TstErro::erroComumMostraTextoDoBanco() {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    m_teclaFecha = Qt::Key(tecla);
    m_modificadoresFecha = Qt::KeyboardModifiers(modificadores);
    const std::optional<Exibicao> visto = traduz("ORA-20555: falha na gravação\nORA-06512: at line 1");
    QVERIFY(visto.has_value());
    QCOMPARE(visto->classe, QString("TF_Erro"));
    QCOMPARE(visto->texto, QString("Primeira linha\nSegunda linha"));
    QVERIFY(m_erro->isHidden());
    QCOMPARE(m_erro->mensagemTecnica(), QString("ORA-20555: falha na gravação\nORA-06512: at line 1"));
}

// The copy holds the displayed lines unchanged between the first header and the empty line.
void TstErro::copiaInformacoesTecnicas() {
    traduz("ORA-20555: falha", [this] { m_erro->Copiarinformaestcnicas1->trigger(); });
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("****** Mensagem Exibida ******\n"
                                                           "Primeira linha\n"
                                                           "Segunda linha\n"
                                                           "\n"
                                                           "****** Mensagem Técnica ******\n"
                                                           "ORA-20555: falha\n"));
}

void TstErro::contabil_data() {
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("registradas");
    QTest::addColumn<QString>("janela");
    QTest::addColumn<int>("linhas");
    QTest::newRow("com inconsistencias")
        << "ORA-20100: CTB_ONLINE - Contabilização on-line com inconsistências." << 2
        << "TF_ProcessarContabilizacaoInconsistencia" << 2;
    QTest::newRow("sem inconsistencias") << "ORA-20100: CTB_ONLINE" << 0 << "" << -1;
    QTest::newRow("minusculas e caminho comum") << "ctb_online rejeitou" << 2 << "TF_Erro" << -1;
}

// "CTB_ONLINE" (exact case) lists the recorded inconsistencies, only when there are some, and the
// reset block runs in both cases; in lower case it is an ordinary error.
void TstErro::contabil() {
    QFETCH(QString, mensagem);
    QFETCH(int, registradas);
    QFETCH(QString, janela);
    QFETCH(int, linhas);
    for (int i = 0; i < registradas; ++i)
        m_base->exec(kRegistra, {{"chave", 4500 + i}});
    const std::optional<Exibicao> visto = traduz(mensagem);
    QCOMPARE(visto.has_value() ? visto->classe : QString(), janela);
    QCOMPARE(inconsistenciasGravadas(), 0);
    m_base->exec("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;");
    if (janela == "TF_Erro") {
        // The ordinary path leaves the accounting's pending inconsistencies alone.
        QCOMPARE(m_erro->mensagemTecnica(), mensagem);
        QCOMPARE(inconsistenciasGravadas(), registradas);
    } else {
        QCOMPARE(visto.has_value() ? visto->linhas : -1, linhas);
        QCOMPARE(inconsistenciasGravadas(), 0);
        QVERIFY(m_erro->mensagemTecnica().isEmpty());
    }
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(korva::app::Application::instance()
                .owner()
                ->findChildren<TF_ProcessarContabilizacaoInconsistencia*>()
                .isEmpty());
}

void TstErro::doisErrosSeguidos() {
    traduz("primeiro erro");
    const std::optional<Exibicao> segundo =
        traduz("segundo erro", [this] { m_erro->Copiarinformaestcnicas1->trigger(); });
    QCOMPARE(segundo->texto, QString("segundo erro"));
    QCOMPARE(m_erro->mensagemTecnica(), QString("segundo erro"));
    QVERIFY(!QGuiApplication::clipboard()->text().contains("primeiro"));
}

// A further error while the window is on screen goes to a plain box; both raw messages stay.
void TstErro::erroComJanelaNaTela() {
    MessageBoxAnswerer respostas(QMessageBox::Ok);
    const std::optional<Exibicao> visto = traduz("ORA-20555: primeiro", [this] {
        m_erro->Translate(nullptr, korva::Error("ORA-20001: Registro em uso por outro usuário"));
        m_erro->Copiarinformaestcnicas1->trigger();
    });
    QCOMPARE(visto->texto, QString("Primeira linha\nSegunda linha"));
    QCOMPARE(respostas.count(), 1);
    QCOMPARE(respostas.box(0).text, QString("Registro em uso por outro usuário"));
    QCOMPARE(respostas.box(0).icon, QMessageBox::Critical);
    QCOMPARE(m_erro->mensagemTecnica(),
             QString("ORA-20555: primeiro\nORA-20001: Registro em uso por outro usuário"));
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(
        "****** Mensagem Técnica ******\nORA-20555: primeiro\nORA-20001: Registro em uso por outro "
        "usuário\n"));
    QVERIFY(m_erro->isHidden());
}

// Without the database the text cannot be made: the window stays hidden and the new error leaves.
void TstErro::falhaNaTraducaoNaoMostra() {
    m_base->db.detach();
    m_base->db.setDriverName("KORVA_DRIVER_QUE_NAO_EXISTE");
    bool mostrou = false;
    whenModalOpens(
        [&](QWidget* janela) {
            mostrou = true;
            janela->close();
        },
        300);
    QVERIFY_THROWS_EXCEPTION(std::exception, m_erro->Translate(nullptr, korva::Error("qualquer")));
    QTest::qWait(400);
    QVERIFY(!mostrou);
}

// Installed as the application's handler, an error escaping a guarded handler reaches the window.
void TstErro::manipuladorDaAplicacao() {
    korva::app::Application::instance().setExceptionHandler(m_erro->exceptionHandler());
    std::optional<QString> texto;
    whenModalOpens([&](QWidget*) {
        texto = m_erro->Memo1->toPlainText();
        m_erro->SpeedButton1->click();
    });
    korva::app::Application::guard([] { throw korva::Error("ORA-20555: pelo guarda"); });
    korva::app::Application::instance().setExceptionHandler({});
    QCOMPARE(texto.value_or("nada"), QString("Primeira linha\nSegunda linha"));
}

void TstErro::traducao() {
    korva::app::LanguageDispatcher idioma;
    idioma.setActiveLanguage(2);
    const QStringList espanhol = {m_erro->windowTitle(), m_erro->Copiarinformaestcnicas1->text(),
                                  m_erro->Fechar1->text()};
    idioma.setActiveLanguage(1);
    QCOMPARE(espanhol, (QStringList{"Mensaje", "Copiar informaciones técnicas", "Cerrar"}));
    QCOMPARE(m_erro->Fechar1->text(), QString("Fechar"));
}

QTEST_MAIN(TstErro)
#include "tst_erro.moc"
