#include "host/U_Biblioteca.h"

#include "common/U_Funcoes.h"
#include "console/U_ConsoleIntegracao.h"
#include "errors/U_Erro.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "host/U_Datamodule_Library.h"
#include "platform/app/Application.h"
#include "platform/app/Error.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <cstdio>
#include <memory>

namespace korva::biblioteca {
namespace {

using korva::app::Application;

/// The component layer's own lifetime: started at load, finished by LibExit. The library must not be
/// unloaded in between.
bool componentesIniciados = false;

template <class T> void criaGlobal(T*& global) {
    global = new T(Application::instance().owner());
}

template <class T> void liberaGlobal(T*& global) {
    T* objeto = global;
    global = nullptr;
    delete objeto;
}

QStringList leParametrosSessao() {
    const QString texto = LeParametrosSessao();
    return texto.isEmpty() ? QStringList{} : texto.split(QLatin1Char('\n'));
}

bool relogioMuitoDiferente(const QDateTime& servidor, const QDateTime& local) {
    constexpr qint64 tresHorasMs = 3 * 60 * 60 * 1000;
    return servidor.addMSecs(-tresHorasMs) > local || servidor.addMSecs(tresHorasMs) < local;
}

void mostraModal(TF_ConsoleIntegracao& console, const QDateTime& servidor, const QDateTime& local) {
    if (relogioMuitoDiferente(servidor, local)) {
        korva::ui::warning(&console,
                           QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    console.exec();
}

} // namespace

void Inicia() {
    if (componentesIniciados)
        return;
    componentesIniciados = true;
    criaGlobal(F_PesquisaGlobal);
    criaGlobal(F_PesquisaGlobal2);
    criaGlobal(F_PesquisaGlobal5);
    criaGlobal(F_PesquisaGlobal5Report);
    criaGlobal(F_Erro);
    DataModule_Library = new TDataModule_Library(Application::instance().owner());
    korva::db::FormatSettings::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

bool Iniciada() {
    return componentesIniciados;
}

int IdiomaDosParametros(const QStringList& linhas) {
    for (const QString& linha : linhas) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual >= 0 && linha.left(igual).compare(QLatin1String("LANGUAGE"), Qt::CaseInsensitive) == 0) {
            bool numero = false;
            const int idioma = linha.mid(igual + 1).toInt(&numero);
            return numero ? idioma : 1;
        }
    }
    return 1;
}

void DBSync(QSqlDatabase* session) {
    if (!session || !session->isOpen())
        throw korva::db::DatabaseError(
            QStringLiteral("DBSync: a conexão com o banco de dados recebida do host não está aberta."));
    Inicia(); // after LibExit the host may attach again: start over as at load
    Application& aplicacao = Application::instance();
    aplicacao.setExceptionHandler([](const std::exception& erro) {
        if (F_Erro)
            F_Erro->Translate(nullptr, erro);
    });
    korva::db::Database& database = *DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    database.detach();
    database.attach(session);
    // A failing read or delete leaves the previous list, the rows and the language as they were.
    const QStringList linhas = leParametrosSessao();
    database.detach();
    database.setParams(linhas);
    database.attach(session);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(IdiomaDosParametros(database.params()));
}

void Ex_F_ConsoleIntegracao(bool modal) {
    if (!componentesIniciados)
        throw korva::Error(QStringLiteral("Ex_F_ConsoleIntegracao: a biblioteca foi liberada por LibExit; "
                                          "chame DBSync antes de abrir o console."));
    auto console = std::make_unique<TF_ConsoleIntegracao>(Application::instance().owner());
    F_ConsoleIntegracao = console.get();
    // Both clocks are read in either mode; only the modal console is refused.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (modal) {
        mostraModal(*console, servidor, local);
        return; // destroyed here
    }
    // Closing only hides it: it lives, owned by the application object, until the library unloads.
    console->setAttribute(Qt::WA_QuitOnClose, false);
    console.release()->show();
}

void LibExit() {
    if (!componentesIniciados)
        return;
    // The consoles and the multi-select search read through the data module: they go before it.
    qDeleteAll(
        Application::instance().owner()->findChildren<TF_ConsoleIntegracao*>(Qt::FindDirectChildrenOnly));
    liberaGlobal(F_PesquisaGlobal5Report);
    liberaGlobal(F_PesquisaGlobal);
    liberaGlobal(F_PesquisaGlobal2);
    liberaGlobal(F_PesquisaGlobal5);
    liberaGlobal(F_Erro);
    liberaGlobal(DataModule_Library);
    // Then the owner window itself: the library keeps no Qt object.
    Application::destroy();
    componentesIniciados = false;
}

void Descarrega() {
    // Nothing is destroyed here: this runs from static destruction, possibly after the host's
    // QApplication is gone. Without LibExit the host may still reach our windows, so they stay.
    if (componentesIniciados)
        std::fputs("Need call dxFinalize before free library!\n", stderr);
}

} // namespace korva::biblioteca
