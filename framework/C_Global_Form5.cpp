/*
 * Builds the bare frame that simple windows extend: a vertical layout without margins, with the
 * toolbar as its first item. Derived constructors run afterwards and can rely on ToolBar1 and
 * formLayout being ready.
 */
#include "framework/C_Global_Form5.h"

#include "platform/ui/Style.h"

#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : Form(parent), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(korva::ui::platformFont(8));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    Panel_ToolBar = new korva::ui::ToolBarFrame(this);
    m_layout->addWidget(Panel_ToolBar);
    ToolBar1 = Panel_ToolBar->toolBar();
    Panel_Separator_1 = ToolBar1->addSeparator(QStringLiteral("Panel_Separator_1"), 1);
    resize(398, 210);
}
