#pragma once
// The session data module: the library's one database connection, its language dispatcher and the
// component suite's localizer.

#include "platform/app/LanguageDispatcher.h"
#include "platform/app/Localizer.h"
#include "platform/db/Database.h"

#include <QObject>
#include <memory>

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    /// "Data_Base": attached to the host's session, or opened from its parameters.
    std::unique_ptr<korva::db::Database> Database1;
    /// Active language 1 Portuguese, 2 Spanish, 3 English.
    korva::app::LanguageDispatcher* siLangDispatcher_Main;
    std::unique_ptr<korva::app::Localizer> cxLocalizer;

    /// Creation step: loads the component suite's translations from the host executable's folder.
    void DataModuleCreate();
    /// Loads "traducaodevexpress.ini" from `folder` when it exists; false when it does not.
    bool LoadLocalizer(const QString& folder);
    /// After-connect step of an own connection: role, national language settings, company.
    void Database1AfterConnect(korva::db::Database& connection);
    /// Selects the company of the database session.
    void SetEmpresa(double empresa);
};

/// The library's data module, set by whoever creates it.
extern TDataModule_Library* DataModule_Library;
