#include "LanguageDispatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

namespace korva::app {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent), m_files{QString(), QStringLiteral(":/i18n/korva_es.qm"),
                               QStringLiteral(":/i18n/korva_en.qm")} {
    installQtTranslator(); // Portuguese from the start: Qt's standard buttons say "Sim", not "Yes"
}

LanguageDispatcher::~LanguageDispatcher() {
    for (const auto& translator : {m_translator.get(), m_qtTranslator.get()})
        if (translator)
            QCoreApplication::removeTranslator(translator);
}

QStringList LanguageDispatcher::langNames() const {
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

QString LanguageDispatcher::language() const {
    return langNames().value(m_active - 1, langNames().first());
}

QString LanguageDispatcher::translationFile(int language) const {
    return language >= 1 && language <= 3 ? m_files[size_t(language - 1)] : QString();
}

void LanguageDispatcher::setTranslationFile(int language, const QString& path) {
    if (language >= 1 && language <= 3)
        m_files[size_t(language - 1)] = path;
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language == m_active)
        return;
    m_active = language;
    installTranslator();
    installQtTranslator();
    // Qt posts LanguageChange to the windows; every open window switches now, not at the next event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    emit languageChanged(language);
}

void LanguageDispatcher::installTranslator() {
    // Removing and installing a translator makes Qt send LanguageChange to every widget.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const QString file = translationFile(m_active);
    if (file.isEmpty() || !QFile::exists(file))
        return; // Portuguese: the source texts
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file))
        return;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

// Qt's own texts (standard buttons of message boxes and dialogs) from Debian's qt6-translations-l10n.
void LanguageDispatcher::installQtTranslator() {
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    if (m_active == 3)
        return; // English: Qt's source texts
    const QString file = m_active == 2 ? QStringLiteral("qtbase_es") : QStringLiteral("qtbase_pt_BR");
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    m_qtTranslator = std::move(translator);
}

} // namespace korva::app
