// Keyboard conventions: menu shortcuts that click buttons, the nearest menu winning a shared key,
// and the Enter key moving between fields with each window's exceptions.
#include "platform/ui/DBGrid.h"
#include "platform/ui/KeyHandling.h"
#include "platform/ui/ShortcutMenu.h"
#include "platform/ui/ToolBar.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

using namespace korva::ui;

namespace {

// A window with a toolbar button, two edits, a memo and a grid, all in tab order.
struct Window : QDialog {
    // Qt builds the focus chain in the order children are created, so the order of the new calls
    // here is the tab order that the Enter tests rely on. The layout only places the widgets. The
    // toolbar button takes no focus, so it is not a stop between fields.
    Window() {
        auto* layout = new QVBoxLayout(this);
        auto* frame = new ToolBarFrame(this);
        layout->addWidget(frame);
        button = frame->toolBar()->addButton("B_Novo", "&Novo", Glyph::New);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        grid = new GridView(this);
        last = new QLineEdit(this);
        for (QWidget* w : std::initializer_list<QWidget*>{first, second, memo, grid, last})
            layout->addWidget(w);
        // Attached to the dialog itself, so it serves every field that has no nearer menu with the
        // same key.
        menu = new ShortcutMenu(this, "PopupMenu1");
        connect(button, &QToolButton::clicked, this, [this] { ++clicks; });
    }
    // Must return void because QVERIFY leaves the function with a bare return. That return ends
    // only this helper: on a timeout the failure is recorded and the calling test goes on. Call it
    // before setting focus or sending keys, since both depend on an active window.
    void showActive() {
        show();
        QVERIFY(QTest::qWaitForWindowActive(this));
    }
    ToolButton* button;
    QLineEdit *first, *second, *last;
    QPlainTextEdit* memo;
    GridView* grid;
    ShortcutMenu* menu;
    // Counts the clicked signals of the button, whether they come from the mouse or from a menu
    // shortcut.
    int clicks = 0;
};

} // namespace

class TstUiKeys : public QObject {
    Q_OBJECT
private slots:
    void toolbarFrameAndButtonStyle();
    void shortcutClicksButtonEvenWhenButtonDisabled();
    void disabledItemIgnoresShortcut();
    void menuCarriesItemsAndFollowsCaptions();
    void nearestMenuWinsSharedKey();
    // Qt Test does not run this slot as a test. It pairs it by name with enterKey, which then runs
    // once for each row.
    void enterKey_data();
    void enterKey();
    void enterWithModifierIsNotHandled();
    void enterSkipsDisabledAndHiddenControls();
    void dbGridEnterWrapsSelectedColumn();
};

void TstUiKeys::toolbarFrameAndButtonStyle() {
    ToolBarFrame frame(nullptr, ButtonStyle::glyphBeside());
    ToolButton* ok = frame.toolBar()->addButton("B_OK", "&OK", Glyph::Ok);
    QCOMPARE(frame.objectName(), QStringLiteral("Panel_ToolBar"));
    QVERIFY(frame.findChild<QWidget*>("Panel_TopToolBar"));
    QVERIFY(frame.findChild<QWidget*>("Bevel_Panel"));
    QCOMPARE(frame.toolBar()->objectName(), QStringLiteral("ToolBar1"));
    QCOMPARE(frame.height(), 37);
    // Button size follows the style: 76 by 25 with the glyph beside the text, against 65 by 26 for
    // the default style checked below.
    QCOMPARE(ok->size(), QSize(76, 25));
    QCOMPARE(ok->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(ok->font().bold());
    // Without focus, a click on the button leaves the cursor in the field being edited.
    QCOMPARE(ok->focusPolicy(), Qt::NoFocus);
    // Checked first because a null disabled image would also differ from the normal one and let
    // the next comparison pass for the wrong reason.
    QVERIFY(!ok->icon().pixmap(16, QIcon::Disabled).toImage().isNull());
    QVERIFY(ok->icon().pixmap(16, QIcon::Normal).toImage() !=
            ok->icon().pixmap(16, QIcon::Disabled).toImage());
    ToolBarFrame single;
    ToolButton* above = single.toolBar()->addButton("B_Sair", "&Sair", Glyph::Exit);
    QCOMPARE(above->size(), QSize(65, 26));
    QCOMPARE(above->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

void TstUiKeys::shortcutClicksButtonEvenWhenButtonDisabled() {
    Window w;
    w.menu->addButtonItem("Novo1", QKeySequence(Qt::Key_Insert), w.button);
    w.showActive();
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_Insert);
    QCOMPARE(w.clicks, 1);
    // QAbstractButton::click() does nothing on a disabled button, so the count going from 1 to 2
    // shows that the shortcut does not depend on the button's own enabled state.
    w.button->setEnabled(false);
    QTest::keyClick(w.first, Qt::Key_Insert);
    QCOMPARE(w.clicks, 2);
}

void TstUiKeys::disabledItemIgnoresShortcut() {
    Window w;
    QAction* item = w.menu->addButtonItem("Novo1", QKeySequence(Qt::Key_Insert), w.button);
    w.showActive();
    w.first->setFocus();
    // Only the menu item is disabled and the button stays enabled, so a count of 0 is owed to the
    // item alone.
    item->setEnabled(false);
    QTest::keyClick(w.first, Qt::Key_Insert);
    QCOMPARE(w.clicks, 0);
}

void TstUiKeys::menuCarriesItemsAndFollowsCaptions() {
    Window w;
    int runs = 0;
    w.menu->addButtonItem("Novo1", QKeySequence(Qt::Key_Insert), w.button);
    w.menu->addSeparator("N1");
    w.menu->addItem("Sair1", "&Sair", QKeySequence(Qt::Key_Escape), [&runs] { ++runs; });
    QCOMPARE(w.contextMenuPolicy(), Qt::CustomContextMenu);
    // The separator is an action too, hence three entries for two commands.
    QCOMPARE(w.menu->actions().size(), 3);
    QCOMPARE(w.menu->item("Novo1")->text(), QStringLiteral("&Novo"));
    QCOMPARE(w.menu->item("Novo1")->shortcut(), QKeySequence(Qt::Key_Insert));
    QVERIFY(w.menu->item("N1")->isSeparator());
    // The item got its caption from the button when it was added. After the button's text changes,
    // syncCaptions() is the call that brings the item in line.
    w.button->setText("&New");
    w.menu->syncCaptions();
    QCOMPARE(w.menu->item("Novo1")->text(), QStringLiteral("&New"));
    w.menu->item("Sair1")->trigger();
    QCOMPARE(runs, 1);
}

void TstUiKeys::nearestMenuWinsSharedKey() {
    Window w;
    QStringList ran;
    // Two ordinary Qt shortcuts on the same key in one window are ambiguous and neither action
    // triggers. Here exactly one handler must run for each key press.
    w.menu->addItem("OK1", "OK", QKeySequence(Qt::Key_Return), [&] { ran << "window"; });
    auto* fieldMenu = new ShortcutMenu(w.second, "PopupMenu2");
    fieldMenu->addItem("Localizar1", "&Localizar", QKeySequence(Qt::Key_Return), [&] { ran << "field"; });
    w.showActive();

    w.second->setFocus();
    QCOMPARE(ShortcutMenu::menuFor(w.second, QKeySequence(Qt::Key_Return)), fieldMenu);
    QTest::keyClick(w.second, Qt::Key_Return);
    w.first->setFocus();
    QCOMPARE(ShortcutMenu::menuFor(w.first, QKeySequence(Qt::Key_Return)), w.menu);
    QTest::keyClick(w.first, Qt::Key_Return);
    // Going back to the second field shows that the menu is chosen afresh from the current focus,
    // not remembered from the previous key press.
    w.second->setFocus();
    QTest::keyClick(w.second, Qt::Key_Return);
    QCOMPARE(ran, (QStringList{"field", "window", "field"}));
}

void TstUiKeys::enterKey_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("moves");
    QTest::newRow("single form: edit") << "single"
                                       << "second" << true;
    QTest::newRow("single form: memo keeps") << "single"
                                             << "memo" << false;
    QTest::newRow("single form: grid keeps") << "single"
                                             << "grid" << false;
    QTest::newRow("detail form: memo keeps") << "detail"
                                             << "memo" << false;
    QTest::newRow("detail form: grid moves") << "detail"
                                             << "grid" << true;
    QTest::newRow("list form: memo moves") << "list"
                                           << "memo" << true;
    QTest::newRow("list form: edit") << "list"
                                     << "first" << true;
}

void TstUiKeys::enterKey() {
    QFETCH(QString, rule);
    QFETCH(QString, control);
    QFETCH(bool, moves);
    Window w;
    // Any rule name other than single or detail selects the list form, and any control name not
    // listed below selects the grid, so new rows must spell both exactly.
    const EnterKeyFilter::Rule rules = rule == "single"   ? EnterKeyFilter::Rules::singleForm()
                                       : rule == "detail" ? EnterKeyFilter::Rules::detailForm()
                                                          : EnterKeyFilter::Rules::listForm();
    new EnterKeyFilter(&w, rules);
    QWidget* target = control == "first"    ? static_cast<QWidget*>(w.first)
                      : control == "second" ? static_cast<QWidget*>(w.second)
                      : control == "memo"   ? static_cast<QWidget*>(w.memo)
                                            : static_cast<QWidget*>(w.grid);
    w.showActive();
    target->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Focus may sit on a child inside the target, so it counts as moved only when it is outside
    // the target and all its descendants.
    QCOMPARE(QApplication::focusWidget() != target && !target->isAncestorOf(QApplication::focusWidget()),
             moves);
    // Must match the creation order in Window. For the memo, index 2, a move has to land on index
    // 3, the grid. The last edit gives the grid a successor.
    const QList<QWidget*> order{w.first, w.second, w.memo, w.grid, w.last};
    if (moves)
        QCOMPARE(QApplication::focusWidget(), order[order.indexOf(target) + 1]);
    // A memo that keeps Enter gains a line break. When focus moves instead, the key must be
    // consumed, so the text stays empty.
    if (target == w.memo)
        QCOMPARE(w.memo->toPlainText(), moves ? QString() : QStringLiteral("\n"));
}

void TstUiKeys::enterWithModifierIsNotHandled() {
    Window w;
    new EnterKeyFilter(&w, EnterKeyFilter::Rules::singleForm());
    w.showActive();
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w.first);
}

void TstUiKeys::enterSkipsDisabledAndHiddenControls() {
    Window w;
    new EnterKeyFilter(&w, EnterKeyFilter::Rules::listForm());
    w.second->setEnabled(false);
    // An explicit hide() before the window is shown persists, so showing the dialog does not bring
    // the memo back. With the second edit disabled as well, Enter from the first edit has to pass
    // over two controls to reach the grid.
    w.memo->hide();
    w.showActive();
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.grid));
}

void TstUiKeys::dbGridEnterWrapsSelectedColumn() {
    // A DBGrid over a plain model: the column logic needs no data set.
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* grid = new DBGrid(&w);
    layout->addWidget(grid);
    QStandardItemModel model(3, 3);
    grid->setModel(&model);
    // Leaves model columns 0 and 2 visible. The grid's field numbers count visible columns only,
    // so model column 2 is field 1.
    grid->setColumnHidden(1, true);
    new EnterKeyFilter(&w, EnterKeyFilter::Rules::singleForm());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    grid->setFocus();
    // Starting in the middle of three rows makes an unwanted step up or down show in the index
    // checks.
    grid->setCurrentIndex(model.index(1, 0));
    QCOMPARE(grid->fieldCount(), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), model.index(1, 2));
    QCOMPARE(grid->selectedIndex(), 1);
    // From the last visible column, Enter wraps to column 0 of the same row. Focus stays in the
    // grid.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), model.index(1, 0));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
}

// The moc output is included because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TstUiKeys)
#include "tst_ui_keys.moc"
