#include "apps/korva-host/Tour.h"

#include "apps/korva-host/HostWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_IntegracaoSchema.h"
#include "database/DatabaseFolder.h"
#include "database/EngineApi.h"
#include "errors/U_Erro.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/U_Listagem5.h"
#include "host/U_Biblioteca.h"
#include "platform/app/Error.h"
#include "platform/report/ReportPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace korva::host {
namespace {

void dismiss(QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (QAbstractButton* no = box ? box->button(QMessageBox::No) : nullptr)
        no->click();
    else
        modal.close();
}

/// Saves windows as PNG files named after them.
class Camera {
public:
    explicit Camera(const QString& folder) : m_folder(folder) {}

    /// Saves the window as "<its name>[-qualifier].png".
    QString save(QWidget& window, const QString& qualifier = {}) {
        QApplication::processEvents();
        QString name = window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                     : window.objectName();
        if (!qualifier.isEmpty())
            name += u'-' + qualifier;
        const QString file = m_folder.filePath(name + QStringLiteral(".png"));
        if (!window.grab().save(file))
            throw std::runtime_error(("cannot write " + file).toStdString());
        m_files << file;
        return file;
    }

    /// Runs `open`, which shows a modal window; saves the first one that appears and closes it. A
    /// question that closing raises (unsaved changes) is answered "No".
    void saveModal(const std::function<void()>& open, const QString& qualifier = {}) {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (!seen) {
                seen = true;
                save(*modal, qualifier);
            }
            // Closing may ask a question in a nested loop: not from inside this timer's handler.
            QTimer::singleShot(0, modal, [modal] { dismiss(*modal); });
        });
        poll.start(20);
        open();
        if (!seen)
            throw std::runtime_error("no window opened");
    }

    /// Writes the report as "<name>.pdf" beside the pictures, so that its paper can be looked at too.
    void savePdf(korva::report::Report& report, const QString& name) {
        const QString file = m_folder.filePath(name + QStringLiteral(".pdf"));
        if (!korva::report::savePdf(report, file))
            throw std::runtime_error(("cannot write " + file).toStdString());
        m_files << file;
    }

    const QStringList& files() const { return m_files; }

private:
    QDir m_folder;
    QStringList m_files;
};

void click(QWidget& window, const char* button) {
    auto* target = window.findChild<QAbstractButton*>(QLatin1String(button));
    if (!target)
        throw std::runtime_error(std::string("no button ") + button);
    target->click();
}

void tourOfConsole(Camera& camera) {
    korva::biblioteca::Ex_F_ConsoleIntegracao(false);
    TF_ConsoleIntegracao& console = *F_ConsoleIntegracao;
    camera.save(console);
    camera.saveModal([&] { click(console, "B_Novo"); }, QStringLiteral("novo"));
    camera.saveModal([&] { click(console, "B_Altera"); }, QStringLiteral("alterar"));
    // The console hides the filter and print buttons; the windows behind them still serve the tour.
    camera.saveModal([&] { console.B_FiltroClick(); });
    camera.saveModal(
        [&] {
            TF_Listagem5 listagem;
            listagem.CriaRelatorio(console.view_Recurso, TF_Listagem5::TipoVisao::Bandas);
            listagem.QRLabel1->caption = QStringLiteral("Listagem ") + console.windowTitle();
            camera.savePdf(listagem, QStringLiteral("TF_Listagem5"));
            korva::report::preview(listagem, &console);
        },
        QStringLiteral("listagem"));
    camera.saveModal([&] { click(console, "B_Detalhe"); });
    camera.saveModal(
        [] { F_PesquisaGlobal2->Open(integracao::selectApisAdministradas(), 1, 2, 2, pgSingle); });
    camera.saveModal([] {
        F_Erro->Translate(nullptr, korva::Error(QStringLiteral("ORA-20001: Exemplo de erro do servidor")));
    });
    console.close();
}

int tour(CommandContext& context) {
    const QString out = context.parser.value(QStringLiteral("out"));
    if (out.isEmpty() || !QDir().mkpath(out)) {
        context.err << "tour: --out DIR is required and must be writable\n";
        return 1;
    }
    if (!engine::holdsDatabase(context.db))
        engine::createDatabase(context.db, true);
    engine::Connection connection(context.db, context.user);
    writeSessionRows(connection.db(), {context.db, context.user, 1});
    korva::biblioteca::Inicia();
    korva::biblioteca::DBSync(&connection.db());
    Camera camera(out);
    tourOfConsole(camera);
    korva::biblioteca::LibExit();
    korva::biblioteca::Descarrega();
    for (const QString& file : camera.files())
        context.out << file << '\n';
    return 0;
}

} // namespace

HostCommand tourCommand() {
    return {"tour",
            "Opens each window of the library offscreen on the database and saves a PNG of each, and a PDF "
            "of each report it previews.",
            {},
            {{"out", "Folder for the pictures.", "DIR"}},
            tour};
}

} // namespace korva::host
