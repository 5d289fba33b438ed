#pragma once
// The base layout of the simple windows: the toolbar frame at the top and room below it.
#include "framework/Form.h"

#include "platform/ui/ToolBar.h"

class QVBoxLayout;

class TF_Global_Form5 : public korva::framework::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    korva::ui::ToolBarFrame* Panel_ToolBar;
    korva::ui::ToolBar* ToolBar1;
    QWidget* Panel_Separator_1;

protected:
    /// The form's layout: the toolbar frame, then what derived windows add.
    QVBoxLayout* formLayout() const { return m_layout; }

private:
    QVBoxLayout* m_layout;
};
