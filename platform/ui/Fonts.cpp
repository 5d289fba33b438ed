#include "platform/ui/Fonts.h"

#include <QCoreApplication>
#include <QFont>

namespace korva::ui {

const QList<std::pair<QString, QString>>& fontSubstitutions() {
    // Liberation is metric-compatible with the three core fonts; for the wider Verdana and the narrower
    // Tahoma and MS Sans Serif the DejaVu faces come closest in average width.
    static const QList<std::pair<QString, QString>> substitutions{
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed")},
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans Condensed")},
    };
    return substitutions;
}

void installFontSubstitutions() {
    for (const auto& [name, installed] : fontSubstitutions())
        QFont::insertSubstitution(name, installed);
}

} // namespace korva::ui

namespace {
// Any program that links the windows or the reports measures with the same fonts, tests included.
void installAtStartUp() {
    korva::ui::installFontSubstitutions();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(installAtStartUp)
