#pragma once
// The base single window: an exit button, Esc as its shortcut, and Enter moving between fields.
#include "framework/C_Global_Form5.h"

#include "platform/ui/KeyHandling.h"
#include "platform/ui/ShortcutMenu.h"

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    korva::ui::ToolButton* B_Sair;
    korva::ui::ShortcutMenu* PopupMenu3;
    QAction* Sair1;

    /// Lets the application process pending window messages.
    void FormCreate() override;
    /// Enter pressed in `focused`: what the window does with it (key preview).
    virtual korva::ui::EnterKeyFilter::Action FormKeyPress(QWidget* focused);
    /// Closes the window the ordinary way.
    virtual void B_SairClick();
    /// Clicks B_Sair, so Esc does whatever the exit button does.
    virtual void Sair1Click();
};
