// The main window as it opens: where its controls sit, how they look, where
// the focus and the mouse pointer go.

#include "tests/desktop/window_fixture.h"

#include "desktop/key_box.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace varnek::test {
namespace {

using MainWindowTest = WindowTest;

TEST_F(MainWindowTest, OpensAsAFixedWindowWithAMinimizeButtonOnly) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varnek"));
    // Offscreen there is no frame: the whole outer size is client area.
    EXPECT_EQ(window->frameGeometry().size(), QSize(297, 600));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->windowIcon().availableSizes().size(), 4);
}

TEST_F(MainWindowTest, FaceDisplayAndErrorMarkSitOnTheirPixels) {
    EXPECT_EQ(window->Picture1->geometry(), QRect(0, 0, 290, 581));
    EXPECT_EQ(window->Picture1->pixmap().size(), QSize(290, 581));
    EXPECT_EQ(window->Aff->geometry(), QRect(53, 80, 200, 29));
    EXPECT_EQ(window->Label1->geometry(), QRect(53, 84, 11, 19));
    EXPECT_EQ(window->Aff->parentWidget(), window->Picture1);
    EXPECT_EQ(window->Label1->parentWidget(), window->Picture1);
}

TEST_F(MainWindowTest, KeyBoxesSitOnTheKeyGrid) {
    // Twips rounded to the nearest pixel: columns 765 1540 2320 3120, rows
    // 3850 4740 5620 6510 7400.
    const int columns[] = {51, 103, 155, 208};
    const int rows[] = {257, 316, 375, 434, 493};
    const int grid[5][4] = {
        {19, 18, 16, 12}, {7, 8, 9, 13}, {4, 5, 6, 14}, {1, 2, 3, 15}, {17, 0, 10, 11}};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 4; ++column) {
            const int key = grid[row][column];
            const KeyBox* box = window->Btn[static_cast<std::size_t>(key)];
            EXPECT_EQ(box->keyIndex(), key);
            EXPECT_EQ(box->geometry(), QRect(columns[column], rows[row], 42, 23)) << "key " << key;
            EXPECT_EQ(box->parentWidget(), window->Picture1);
        }
}

TEST_F(MainWindowTest, DisplayShowsRedZeroOnTheDisplayColour) {
    EXPECT_EQ(display(), QStringLiteral("0"));
    EXPECT_FALSE(window->Label1->isVisible());
    EXPECT_EQ(window->Aff->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    const QFontInfo affFont(window->Aff->font());
    EXPECT_EQ(affFont.family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(affFont.bold());
    EXPECT_EQ(affFont.pointSize(), 18);
    const QFontInfo markFont(window->Label1->font());
    EXPECT_EQ(markFont.family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(markFont.italic());
    EXPECT_FALSE(markFont.bold());
    EXPECT_EQ(markFont.pointSize(), 12);
    EXPECT_EQ(QFontInfo(window->Enter->font()).family(), QStringLiteral("DejaVu Sans"));

    const QImage image = window->Aff->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(87, 23, 39));
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == QColor(255, 0, 0))
                ++red;
    EXPECT_GT(red, 10) << "the zero is drawn in red";
}

// The columns of the display where text is drawn, from the left.
QList<int> inkedColumns(const QImage& image) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != QColor(87, 23, 39)) {
                columns.append(x);
                break;
            }
    return columns;
}

TEST_F(MainWindowTest, TextWiderThanTheDisplayKeepsItsRightEnd) {
    const QString wide = QStringLiteral("12345678901234567890123");
    window->Aff->setText(wide);
    const QImage shown = window->Aff->grab().toImage();
    // The text runs off the left edge and ends at the right one.
    const QList<int> columns = inkedColumns(shown);
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.first(), 0);
    EXPECT_GE(columns.last(), shown.width() - 4);
    // Another last digit shows; another first digit does not.
    window->Aff->setText(wide.left(wide.size() - 1) + QLatin1Char('8'));
    EXPECT_NE(window->Aff->grab().toImage(), shown);
    window->Aff->setText(QLatin1Char('9') + wide.mid(1));
    EXPECT_EQ(window->Aff->grab().toImage(), shown);
}

TEST_F(MainWindowTest, ErrorMarkIsDrawnAboveTheDisplay) {
    window->setErrorMarkVisible(true);
    const QImage face = window->Picture1->grab().toImage();
    bool red = false;
    for (int x = 53; x < 64; ++x)
        for (int y = 84; y < 103; ++y)
            red = red || face.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red) << "the E shows over the display's left end";
}

TEST_F(MainWindowTest, EnterHoldsTheFocusOutOfSight) {
    EXPECT_EQ(QApplication::focusWidget(), window->Enter);
    EXPECT_EQ(window->Enter->text(), QStringLiteral("Enter"));
    EXPECT_GE(window->Enter->x(), window->width());
    EXPECT_TRUE(window->Enter->isVisible());
    EXPECT_TRUE(window->Enter->visibleRegion().isEmpty());
    EXPECT_FALSE(window->Enter->isDefault());
    EXPECT_FALSE(window->Enter->autoDefault());
}

TEST_F(MainWindowTest, TabWalksEnterFaceKeysAndBack) {
    std::vector<QWidget*> expected{window->Picture1};
    for (int key : {19, 17, 18, 16, 12, 0, 10, 11, 1, 2, 3, 15, 4, 5, 6, 14, 7, 8, 9, 13})
        expected.push_back(window->Btn[static_cast<std::size_t>(key)]);
    expected.push_back(window->Enter);
    for (std::size_t step = 0; step < expected.size(); ++step) {
        typeKey(Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_EQ(QApplication::focusWidget(), expected[step]) << "after " << step + 1 << " tabs";
    }
    EXPECT_EQ(display(), QStringLiteral("0"));
}

TEST_F(MainWindowTest, HandCursorOverKeysArrowElsewhere) {
    for (const KeyBox* box : window->Btn) {
        EXPECT_EQ(box->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(box->cursor().hotSpot(), QPoint(12, 1));
        EXPECT_EQ(box->cursor().pixmap().size(), QSize(32, 32));
    }
    EXPECT_EQ(window->Picture1->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window->Aff->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, TrayMenuAndTimerAreReady) {
    ASSERT_EQ(window->mnTray->actions().size(), 5);
    EXPECT_EQ(window->mTray[0]->text(), QStringLiteral("Calculatrice..."));
    EXPECT_TRUE(window->mTray[0]->isCheckable());
    EXPECT_TRUE(window->mTray[0]->isChecked());
    EXPECT_TRUE(window->mTray[1]->isSeparator());
    EXPECT_EQ(window->mTray[2]->text(), QStringLiteral("Quitter"));
    EXPECT_TRUE(window->mTray[3]->isSeparator());
    EXPECT_EQ(window->mTray[4]->text(), QStringLiteral("A propos..."));
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 1000);
}

TEST_F(MainWindowTest, LeftClicksOnKeyBoxesReachTheKeypad) {
    for (int key : {1, 2, 15, 3, 11})
        clickKey(key);
    EXPECT_EQ(display(), QStringLiteral("15"));
    EXPECT_EQ(tapeLines(), QStringList({"12", "+", "3", "=", "15"}));
    EXPECT_EQ(QApplication::focusWidget(), window->Enter);
}

TEST_F(MainWindowTest, OnlyTheLeftButtonClicksAKey) {
    clickKey(7, Qt::RightButton);
    clickKey(7, Qt::MiddleButton);
    EXPECT_EQ(display(), QStringLiteral("0"));
    // Pressed on the box but let go beside it: no click.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, keyCentre(7));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, keyCentre(7) + QPoint(0, 30));
    EXPECT_EQ(display(), QStringLiteral("0"));
}

TEST_F(MainWindowTest, QuickDoubleClickIsTwoKeys) {
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, keyCentre(1));
    EXPECT_EQ(display(), QStringLiteral("11"));
}

TEST_F(MainWindowTest, TapeIsClosedOnceWhenTheWindowCloses) {
    typeText(QStringLiteral("4="));
    window->close();
    typeText(QStringLiteral("5="));
    window.reset();
    EXPECT_EQ(tapeLines(), QStringList({"4", "="}));
}

} // namespace
} // namespace varnek::test
