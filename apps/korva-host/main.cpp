#include "apps/korva-host/HostCommands.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-host"));
    return korva::host::runCommandLine(QCoreApplication::arguments());
}
