#pragma once
// The error window: every error that escapes a window of the library ends in Translate, which shows
// the database's readable text for it, or, for an error of the online accounting, lists the
// accounting inconsistencies instead.

#include "framework/Form.h"
#include "platform/app/Application.h"

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

class TF_Erro : public korva::framework::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    /// Handles one error: "CTB_ONLINE" in its message takes the accounting path, anything else is
    /// shown here with the text KORVA.PKG_ERRO.MENSAGEM_ERRO makes of it. While this window is
    /// already on screen a further error is shown in a plain error box and its message is added to
    /// the technical information.
    void Translate(QObject* sender, const std::exception& error);
    /// Translate as the application object's exception handler.
    korva::app::Application::ExceptionHandler exceptionHandler();

    /// The raw message(s) of the last ordinary error shown.
    QString mensagemTecnica() const { return sMensagemTecnica; }

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    QLabel* Image1;
    QToolButton* SpeedButton1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

protected:
    void retranslateUi() override;
    void showEvent(QShowEvent* event) override;

private:
    void traduzErro(const QString& mensagem);
    void traduzErroContabil();

    QString sMensagemTecnica;
};

/// The library's one error window (created at load, released by LibExit).
extern TF_Erro* F_Erro;
