// Keys are handled in the order the user gave them, with the click sound on
// (whose start lets waiting events run) as with it off. The input is queued
// in the window system all at once, as when keys come while one is running.

#include "tests/desktop/window_fixture.h"

#include "desktop/key_box.h"

#include <QCoreApplication>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace varnek::test {
namespace {

class KeyOrderTest : public WindowTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        placeClickSound();
        WindowTest::SetUp();
        window->SonActif = GetParam() ? -1 : 0;
    }

    void queueKey(QChar character) {
        const Qt::Key key = QTest::asciiToKey(character.toLatin1());
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window->windowHandle(), type, key, Qt::NoModifier, QString(character));
    }

    void queueClick(int keyIndex) {
        QWidget* box = window->Btn[static_cast<std::size_t>(keyIndex)];
        const QPointF local = box->mapTo(window.get(), box->rect().center());
        const QPointF global = window->mapToGlobal(local);
        using Delivery = QWindowSystemInterface::AsynchronousDelivery;
        QWindowSystemInterface::handleMouseEvent<Delivery>(window->windowHandle(), local, global,
                                                           Qt::LeftButton, Qt::LeftButton,
                                                           QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Delivery>(window->windowHandle(), local, global,
                                                           Qt::NoButton, Qt::LeftButton,
                                                           QEvent::MouseButtonRelease);
    }

    // Runs the event loop until the queued input is handled.
    void handleQueuedInput() {
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }
};

TEST_P(KeyOrderTest, TypedKeysKeepTheirOrder) {
    for (QChar character : QStringLiteral("123"))
        queueKey(character);
    handleQueuedInput();
    EXPECT_EQ(display(), QStringLiteral("123"));

    for (QChar character : QStringLiteral("+45="))
        queueKey(character);
    handleQueuedInput();
    EXPECT_EQ(display(), QStringLiteral("168"));
    EXPECT_EQ(tapeLines(), QStringList({"123", "+", "45", "=", "168"}));
}

TEST_P(KeyOrderTest, ClicksAndKeysKeepTheirOrder) {
    queueClick(1);
    queueKey(QLatin1Char('2'));
    queueClick(3);
    queueKey(QLatin1Char('4'));
    queueClick(5);
    handleQueuedInput();
    EXPECT_EQ(display(), QStringLiteral("12345"));
}

INSTANTIATE_TEST_SUITE_P(Sound, KeyOrderTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

} // namespace
} // namespace varnek::test
