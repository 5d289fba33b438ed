#include "apps/korva-host/HostCommands.h"
#include "apps/korva-host/HostWindow.h"

#include <QApplication>

namespace {

/// The window host runs without a command name (options only); the tour also needs widgets.
bool needsWidgets(const QString& first, bool& gui) {
    gui = first.isEmpty() || first.startsWith(QLatin1Char('-'));
    return gui || first == QLatin1String("tour");
}

} // namespace

int main(int argc, char* argv[]) {
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool gui = false;
    if (!needsWidgets(first, gui)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("korva-host"));
        return korva::host::runCommandLine(QCoreApplication::arguments());
    }
    if (!gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the tour draws without a screen
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korva-host"));
    return gui ? korva::host::runGui(QApplication::arguments())
               : korva::host::runCommandLine(QApplication::arguments());
}
