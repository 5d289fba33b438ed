// Flat tool buttons show their glyph however they are made: through a toolbar, or made alone and
// given a glyph afterwards (icon-only footer and search buttons). Read from the drawn button.
#include "platform/ui/ToolBar.h"

#include <QtTest>

using namespace korva::ui;

namespace {

// Pixels of the drawn button that differ from its top-left corner (the background).
int drawnPixels(QWidget& button) {
    const QImage image = button.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

} // namespace

class TstUiToolButton : public QObject {
    Q_OBJECT
private slots:
    void glyphIsDrawn_data();
    void glyphIsDrawn();
};

void TstUiToolButton::glyphIsDrawn_data() {
    QTest::addColumn<int>("made");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("placement");
    QTest::newRow("icon only, glyph set after") << 0 << "" << int(Qt::ToolButtonIconOnly);
    QTest::newRow("glyph beside, set after") << 1 << "&Pesquisar" << int(Qt::ToolButtonTextBesideIcon);
    QTest::newRow("through a toolbar") << 2 << "&Sair" << int(Qt::ToolButtonTextUnderIcon);
}

void TstUiToolButton::glyphIsDrawn() {
    QFETCH(int, made);
    QFETCH(QString, caption);
    QFETCH(int, placement);
    QWidget window;
    ToolBar bar(&window);
    ToolButton* button = nullptr;
    if (made == 0) {
        button = new ToolButton(&window, {{26, 26}, Qt::ToolButtonIconOnly, 16});
        button->setGlyph(Glyph::SelectAll);
    } else if (made == 1) {
        button = new ToolButton(&window, ButtonStyle::glyphBeside());
        button->setText(caption);
        button->setGlyph(Glyph::Find);
    } else {
        button = bar.addButton("B_Sair", caption, Glyph::Exit);
    }
    QCOMPARE(int(button->toolButtonStyle()), placement);
    QVERIFY(!button->icon().isNull());
    const int withGlyph = drawnPixels(*button);
    // The same button without its glyph draws its caption alone (nothing at all when it has none).
    button->setGlyph(Glyph::None);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
    const int without = drawnPixels(*button);
    QVERIFY2(withGlyph > without + 20,
             qPrintable(QStringLiteral("%1 against %2").arg(withGlyph).arg(without)));
    if (caption.isEmpty())
        QCOMPARE(without, 0);
}

QTEST_MAIN(TstUiToolButton)
#include "tst_ui_toolbutton.moc"
