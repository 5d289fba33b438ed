/*
 * Prepares the library's named database connection, its default parameters and the component
 * suite's translated texts. The constructor sets the parameters and the after-connect hook, then
 * looks for the translation file. Once connected, the hook enables the role, runs the NLS
 * procedure and selects the company, in that order. Its statements reach the connection by name,
 * not through the object passed in.
 */
#include "U_Datamodule_Library.h"

#include "platform/app/Error.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Database1 and the queries below share this name; if they differed, the queries would not run on
// this connection.
const QString DatabaseName = QStringLiteral("Data_Base");
const QString LocalizerFile = QStringLiteral("traducaodevexpress.ini");

// Server alias, user and passwords are deployment settings; empty when not configured.
QString setting(const char* variable) {
    return qEnvironmentVariable(variable);
}

// Quoted, so that special characters or a leading digit are taken as typed. Oracle passwords cannot
// hold a double quote, and one would end the quoted text: refused here rather than sent.
QString quotedPassword(const QString& password) {
    if (password.contains(QLatin1Char('"')))
        throw korva::Error(QStringLiteral("A senha do papel KORVA_USER não pode conter aspas duplas (\")."));
    return QLatin1Char('"') + password + QLatin1Char('"');
}

// The environment is read when the module is constructed, so later changes to these three
// variables are not seen. DBSync replaces the list with the host's lines.
QStringList designTimeParams() {
    return {
        QStringLiteral("SERVER NAME=") + setting("KORVA_SERVER_NAME"),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + setting("KORVA_USER_NAME"),
        QStringLiteral("PASSWORD=") + setting("KORVA_PASSWORD"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

} // namespace

// The dispatcher is a Qt child of this object and needs no delete; the database and the localizer
// are held by unique_ptr.
TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), Database1(std::make_unique<korva::db::Database>(DatabaseName)),
      siLangDispatcher_Main(new korva::app::LanguageDispatcher(this)),
      cxLocalizer(std::make_unique<korva::app::Localizer>()) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setLoginPrompt(false);
    Database1->setParams(designTimeParams());
    Database1->afterConnect = [this](korva::db::Database& connection) { Database1AfterConnect(connection); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // LibExit clears the global before deleting, so this test matters when the owner deletes the
    // module; another instance's pointer is left alone.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

void TDataModule_Library::DataModuleCreate() {
    // This is the running program's folder, so for a plug-in it is the host's, not the library's.
    // The result is ignored: a missing translation file is no error.
    LoadLocalizer(QCoreApplication::applicationDirPath());
}

bool TDataModule_Library::LoadLocalizer(const QString& folder) {
    const QString path = QDir(folder).filePath(LocalizerFile);
    if (!QFile::exists(path) || !cxLocalizer->loadFromFile(path))
        return false; // the component suite keeps its built-in texts
    cxLocalizer->setLanguage(1);
    cxLocalizer->setActive(true);
    return true;
}

void TDataModule_Library::Database1AfterConnect(korva::db::Database& connection) {
    korva::db::Query q(DatabaseName);
    // The role comes first so that both KORVA calls run with it enabled. SET ROLE takes no bind
    // variables, so the password has to be quoted into the text.
    q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
             quotedPassword(setting("KORVA_ROLE_PASSWORD")));
    q.execSql();
    q.setSql(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    // "DEFAULT COMPANY=3" selects company 3; a value that does not parse as a number selects 1.
    const std::optional<double> company =
        korva::db::FormatSettings::parseFloat(connection.param(QStringLiteral("DEFAULT COMPANY")));
    SetEmpresa(company.value_or(1));
}

void TDataModule_Library::SetEmpresa(double empresa) {
    korva::db::Query q(DatabaseName);
    q.setSql(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
    // Bound as a number, so no decimal separator enters the statement text.
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}
