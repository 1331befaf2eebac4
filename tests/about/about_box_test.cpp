// The About box as the user meets it: its looks and place on the screen, its
// keys, the ways it closes, and what a second request or an unload does while
// it is open.

#include "about/apropos.h"

#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using varnek::Apropos;

const QColor Lavender(192, 192, 255);

// Shows the About box over `owner` and runs `whileOpen` on it from inside
// its modal loop; a box still open 5 s later is closed as a failure.
// Returns once the modal show has returned.
void withAboutBox(QWidget* owner, const std::function<void(Apropos*)>& whileOpen) {
    QTimer::singleShot(0, owner, [owner, whileOpen] {
        Apropos* box = owner->findChild<Apropos*>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        whileOpen(box);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the About box did not close";
        Apropos::unloadIfOpen();
    });
    watchdog.start(5000);
    Apropos::showModal(owner);
}

template <typename T> T* control(Apropos* box, const char* name) {
    T* found = box->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void clickOk(Apropos* box) {
    QTest::mouseClick(control<QPushButton>(box, "Command1"), Qt::LeftButton);
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        owner_.setWindowTitle(QStringLiteral("Varnek"));
        owner_.resize(290, 581);
        owner_.show();
    }

    static bool onStandardScreen() {
        return QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, 1024, 768);
    }

    QWidget owner_;
};

TEST_F(AboutBox, LooksAsDesigned) {
    withAboutBox(&owner_, [](Apropos* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("A propos de Varnek"));
        const Qt::WindowFlags flags = box->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "the box can be resized";
        EXPECT_FALSE(box->windowIcon().isNull());

        EXPECT_EQ(control<QLabel>(box, "Label2")->text(), QStringLiteral("Varnek"));
        EXPECT_EQ(control<QLabel>(box, "Etiquette1")->text(), QStringLiteral("Version 2017.09.29"));
        EXPECT_EQ(control<QPushButton>(box, "Command1")->text(), QStringLiteral("OK"));
        const QString line = control<QLabel>(box, "Label1")->text();
        EXPECT_FALSE(line.isEmpty());
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));

        // Arial Black is missing here: its nearest face, Liberation Sans, at
        // its heaviest.
        const QFont name = control<QLabel>(box, "Label2")->font();
        EXPECT_EQ(QFontInfo(name).family(), QStringLiteral("Liberation Sans"));
        EXPECT_GE(QFontInfo(name).weight(), int(QFont::Bold));
        EXPECT_DOUBLE_EQ(name.pointSizeF(), 27.75);
        struct {
            const char* control;
            qreal points;
        } const boldTexts[] = {{"Etiquette1", 13.5}, {"Label1", 12}, {"Command1", 8.25}};
        for (const auto& text : boldTexts) {
            const QFont font = control<QWidget>(box, text.control)->font();
            EXPECT_DOUBLE_EQ(font.pointSizeF(), text.points) << text.control;
            EXPECT_EQ(font.weight(), QFont::Bold) << text.control;
        }

        EXPECT_EQ(control<QLabel>(box, "Image1")->size(), QSize(64, 128));
        EXPECT_EQ(control<QLabel>(box, "Picture1")->pixmap().size(), QSize(48, 48));
        EXPECT_EQ(control<QPushButton>(box, "Command1")->cursor().hotSpot(), QPoint(12, 1));

        // Painted: lavender around the controls, inside fond as well, and
        // the product name in white.
        const QImage picture = box->grab().toImage();
        EXPECT_EQ(picture.pixelColor(2, 2), Lavender);
        EXPECT_EQ(picture.pixelColor(325, 150), Lavender) << "inside fond";
        // OK's face is its lavender back colour, not the style's gradient.
        const QImage ok = control<QPushButton>(box, "Command1")->grab().toImage();
        int lavender = 0;
        for (int y = 0; y < ok.height(); ++y)
            for (int x = 0; x < ok.width(); ++x)
                lavender += ok.pixelColor(x, y) == Lavender;
        EXPECT_GT(lavender, 1200) << "of OK's 73 x 27 pixels";
        const QImage name_picture = control<QLabel>(box, "Label2")->grab().toImage();
        bool white = false;
        for (int y = 0; y < name_picture.height() && !white; ++y)
            for (int x = 0; x < name_picture.width() && !white; ++x)
                white = name_picture.pixelColor(x, y) == QColor(Qt::white);
        EXPECT_TRUE(white) << "Varnek is not written in white";
        clickOk(box);
    });
}

// The twips of the design on the pixel grid, 15 twips to the pixel, each
// edge to the nearest pixel; fond's children from the inside of its 2-pixel
// sunken border.
TEST_F(AboutBox, ControlsSitWhereDesigned) {
    withAboutBox(&owner_, [](Apropos* box) {
        struct {
            const char* control;
            QRect pixels; // in the box's client area
        } const layout[] = {
            {"fond", {5, 8, 331, 155}},       {"Image1", {20, 23, 64, 128}},
            {"Label2", {91, 37, 227, 57}},    {"Etiquette1", {91, 110, 227, 28}},
            {"Picture1", {60, 171, 48, 48}},  {"Label1", {113, 180, 194, 23}},
            {"Command1", {147, 233, 73, 27}},
        };
        for (const auto& row : layout) {
            const QWidget* widget = control<QWidget>(box, row.control);
            const QRect where(widget->mapTo(box, QPoint(0, 0)), widget->size());
            EXPECT_EQ(where, row.pixels) << row.control;
        }
        clickOk(box);
    });
}

// 1024 x 768 pixels are 15360 x 11520 twips: the outer 5250 x 4620 go to
// top (11520 - 4620) / 2 - 500 = 2950 and left (15360 - 5250) / 2 = 5055
// twips, that is pixels 196 2/3 (to 197) and 337; a box dragged away is
// centred again when opened again.
TEST_F(AboutBox, CentredAtEveryOpening) {
    if (!onStandardScreen())
        GTEST_SKIP() << "needs the 1024 x 768 test screen";
    for (int opening = 0; opening < 2; ++opening) {
        withAboutBox(&owner_, [](Apropos* box) {
            EXPECT_EQ(box->frameGeometry(), QRect(337, 197, 350, 308));
            EXPECT_FALSE(box->property("dragged").toBool()) << "an earlier box survived";
            box->move(10, 10);
            box->setProperty("dragged", true);
            clickOk(box);
        });
    }
}

TEST_F(AboutBox, FocusRestsOnFondAndEnterAndEscDoNothing) {
    withAboutBox(&owner_, [](Apropos* box) {
        auto* ok = control<QPushButton>(box, "Command1");
        EXPECT_FALSE(ok->isDefault());
        EXPECT_FALSE(ok->autoDefault());
        EXPECT_EQ(box->focusWidget(), control<QFrame>(box, "fond"));
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(box->focusWidget(), key);
        EXPECT_TRUE(box->isVisible()) << "a key on fond closed the box";

        QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(box->focusWidget(), ok);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(ok, key);
        EXPECT_TRUE(box->isVisible()) << "a key on OK closed the box";
        QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(box->focusWidget(), control<QLabel>(box, "Picture1"));
        clickOk(box);
    });
}

// OK, the close box and the unload from outside close it alike: the show
// returns once and the box is gone with its controls.
TEST_F(AboutBox, EveryWayOfClosingEndsTheShowOnce) {
    const std::pair<const char*, std::function<void(Apropos*)>> closers[] = {
        {"OK", clickOk},
        {"close box", [](Apropos* box) { box->close(); }},
        {"unload", [](Apropos*) { Apropos::unloadIfOpen(); }},
        {"two quick OK clicks",
         [](Apropos* box) {
             auto* ok = control<QPushButton>(box, "Command1");
             QTest::mouseClick(ok, Qt::LeftButton);
             QTest::mouseClick(ok, Qt::LeftButton);
         }},
    };
    for (const auto& [way, close] : closers) {
        QPointer<Apropos> shown;
        withAboutBox(&owner_, [&, close = close](Apropos* box) {
            shown = box;
            close(box);
            EXPECT_FALSE(Apropos::isOpen()) << way;
        });
        EXPECT_TRUE(shown.isNull()) << way << ": the closed box still exists";
        EXPECT_FALSE(Apropos::isOpen()) << way;
        EXPECT_TRUE(owner_.findChildren<Apropos*>().isEmpty()) << way << ": the box opened again";
    }
}

// OK closes the box with the first click of a double click; the second
// click, the same button within the double-click interval and distance of
// the first press, lands on whatever lay beneath and must do nothing there.
// Any other click does what it always does, and so does every click after
// the first that is no second click.
TEST_F(AboutBox, SecondClickOfADoubleClickOnOkReachesNothingBeneath) {
    if (!onStandardScreen())
        GTEST_SKIP() << "needs the 1024 x 768 test screen";
    struct PressCounter : QWidget {
        using QWidget::QWidget;
        int events = 0;
        bool event(QEvent* event) override {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                ++events;
                return true;
            default:
                return QWidget::event(event);
            }
        }
    };
    // OK's centre, 147 + 36 and 233 + 13 pixels into the box at 337, 197.
    const QPoint okCentre(337 + 183, 197 + 246);
    owner_.move(400, 100);
    PressCounter beneath(&owner_);
    beneath.setGeometry(QRect(owner_.mapFromGlobal(okCentre) - QPoint(40, 20), QSize(80, 40)));
    beneath.show();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    struct {
        const char* click;
        int after; // ms after the press on OK
        QPoint moved;
        Qt::MouseButton button;
        int events; // that reach what lies beneath
    } const rows[] = {
        {"the second click", 60, {}, Qt::LeftButton, 0},
        {"the second click, moved a little",
         interval - 1,
         {distance, -distance},
         Qt::LeftButton,
         0},
        {"past the interval", interval, {}, Qt::LeftButton, 2},
        {"too far", 60, {distance + 1, 0}, Qt::LeftButton, 2},
        {"with another button", 60, {}, Qt::RightButton, 2},
    };
    for (const auto& row : rows) {
        int okPressedAt = 0;
        withAboutBox(&owner_, [&](Apropos* box) {
            auto* ok = control<QPushButton>(box, "Command1");
            QTest::mousePress(ok, Qt::LeftButton, {}, QPoint(), 10);
            okPressedAt = QTest::lastMouseTimestamp;
            QTest::mouseRelease(ok, Qt::LeftButton, {}, QPoint(), 10);
        });
        ASSERT_FALSE(Apropos::isOpen());
        beneath.events = 0;
        QTest::lastMouseTimestamp = okPressedAt; // the click comes row.after ms later
        QTest::mouseClick(owner_.windowHandle(), row.button, {},
                          owner_.mapFromGlobal(okCentre + row.moved), row.after);
        EXPECT_EQ(beneath.events, row.events) << row.click;
        // Whatever came, the next click is a click again.
        beneath.events = 0;
        QTest::mouseClick(owner_.windowHandle(), Qt::LeftButton, {},
                          owner_.mapFromGlobal(okCentre));
        EXPECT_EQ(beneath.events, 2) << row.click << ", then a click";
    }
}

TEST_F(AboutBox, RequestWhileShownRaisesTheSameBoxAndReturns) {
    withAboutBox(&owner_, [this](Apropos* box) {
        Apropos::showModal(&owner_); // returns at once: no second modal loop
        EXPECT_EQ(owner_.findChildren<Apropos*>().size(), 1);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(Apropos::isOpen());
        clickOk(box);
    });
}

TEST_F(AboutBox, UnloadWithoutBoxDoesNothing) {
    Apropos::unloadIfOpen();
    EXPECT_FALSE(Apropos::isOpen());
    EXPECT_TRUE(owner_.findChildren<Apropos*>().isEmpty()) << "unloading loaded the box";
}

// The main window may go while the box is open over it (quitting from the
// tray menu): the show returns without touching either.
TEST_F(AboutBox, OwnerGoingAwayEndsTheShow) {
    auto* owner = new QWidget;
    owner->show();
    QPointer<Apropos> shown;
    withAboutBox(owner, [&](Apropos* box) {
        shown = box;
        Apropos::unloadIfOpen();
        delete owner;
    });
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(Apropos::isOpen());
}

// Modal to the main window only: the main window takes no clicks, other
// windows of the program (the tray icon's) still do.
TEST_F(AboutBox, BlocksOnlyItsOwner) {
    QPushButton ownerButton(&owner_);
    ownerButton.resize(100, 30);
    ownerButton.show();
    QPushButton elsewhere(QStringLiteral("tray"));
    elsewhere.resize(100, 30);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    int ownerClicks = 0;
    int elsewhereClicks = 0;
    QObject::connect(&ownerButton, &QPushButton::clicked, [&] { ++ownerClicks; });
    QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++elsewhereClicks; });
    withAboutBox(&owner_, [&](Apropos* box) {
        QTest::mouseClick(owner_.windowHandle(), Qt::LeftButton, {},
                          ownerButton.geometry().center());
        QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, {}, QPoint(50, 15));
        clickOk(box);
    });
    EXPECT_EQ(ownerClicks, 0);
    EXPECT_EQ(elsewhereClicks, 1);
}

} // namespace
