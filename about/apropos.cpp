#include "about/apropos.h"

#include "about/second_click_guard.h"
#include "about/skip_taskbar.h"
#include "assets/picture.h"
#include "core/face_layout.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>

namespace varnek {

namespace {

// Sizes and positions are designed in twips.
constexpr int OuterWidth = 5250;
constexpr int OuterHeight = 4620;

const QColor Lavender(192, 192, 255);

// A control's twip rectangle on the pixel grid, each edge to the nearest pixel.
QRect pixelRect(int left, int top, int width, int height) {
    using face::twipsToPixels;
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    return QRect(x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y);
}

QFont sansSerifBold(qreal points) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setWeight(QFont::Bold);
    return font;
}

// The nearest face here to a heavy "Arial Black": Liberation Sans, which has
// Arial's shapes, at its heaviest.
QFont productNameFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(27.75);
    font.setWeight(QFont::Black);
    return font;
}

QMargins frameOf(const QWidget* widget) {
    const QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    return window ? window->frameMargins() : QMargins();
}

} // namespace

Apropos* Apropos::shown_ = nullptr;

void Apropos::showModal(QWidget* owner) {
    if (shown_) {
        shown_->raise();
        shown_->activateWindow();
        return;
    }
    QPointer<Apropos> box = new Apropos(owner);
    shown_ = box;
    box->Form_Load();
    // Once placed: a window made before it is placed would be placed
    // without its frame.
    skipTaskbar(box);
    box->exec();
    delete box; // null when the owner took the box with it meanwhile
}

void Apropos::unloadIfOpen() {
    if (shown_)
        shown_->done(QDialog::Rejected);
}

bool Apropos::isOpen() {
    return shown_ != nullptr;
}

Apropos::Apropos(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      // The box gets the same frame as its owner, as far as can be told
      // before it is shown; event() corrects this once the real one is known.
      frame_(frameOf(owner)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("A propos de Varnek"));
    setWindowIcon(programIcon());
    setFont(sansSerifBold(8.25));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Lavender);
    colours.setColor(QPalette::Button, Lavender);
    setPalette(colours);
    setAutoFillBackground(true);
    buildControls();
}

Apropos::~Apropos() {
    if (shown_ == this)
        shown_ = nullptr;
}

void Apropos::buildControls() {
    fond = new QFrame(this);
    fond->setObjectName(QStringLiteral("fond"));
    fond->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    fond->setLineWidth(2);
    fond->setFocusPolicy(Qt::StrongFocus);
    fond->setGeometry(pixelRect(80, 120, 4965, 2320));
    // Controls inside fond are placed from the inner edge of its border.
    const QPoint inside(fond->frameWidth(), fond->frameWidth());

    Image1 = new QLabel(fond);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(loadPicture(QStringLiteral(":/assets/about_face.png")));
    Image1->setScaledContents(true);
    Image1->setGeometry(pixelRect(200, 200, 960, 1920).translated(inside));

    Label2 = new QLabel(QStringLiteral("Varnek"), fond);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(productNameFont());
    QPalette white = Label2->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(white);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setGeometry(pixelRect(1260, 400, 3400, 860).translated(inside));

    Etiquette1 = new QLabel(QStringLiteral("Version 1.0"), fond);
    Etiquette1->setObjectName(QStringLiteral("Etiquette1"));
    Etiquette1->setFont(sansSerifBold(13.5));
    Etiquette1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Etiquette1->setGeometry(pixelRect(1260, 1500, 3400, 420).translated(inside));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(loadPicture(QStringLiteral(":/assets/about_picture.png")));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette windowColour = Picture1->palette();
    windowColour.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Base));
    Picture1->setPalette(windowColour);
    Picture1->setAutoFillBackground(true);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setGeometry(pixelRect(900, 2560, 720, 720));

    Label1 = new QLabel(QStringLiteral("Calculatrice de poche"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(sansSerifBold(12));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setGeometry(pixelRect(1700, 2700, 2900, 345));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    Command1->setDefault(false);
    Command1->setCursor(handCursor());
    Command1->setGeometry(pixelRect(2200, 3500, 1100, 400));
    // A raised button with a flat face in its back colour: the desktop's
    // style would paint the face as a gradient of its own.
    if (QStyle* flatFace = QStyleFactory::create(QStringLiteral("Windows"))) {
        flatFace->setParent(Command1);
        Command1->setStyle(flatFace);
    }
    Command1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &Apropos::Command1_Click);

    setTabOrder(fond, Command1);
    setTabOrder(Command1, Picture1);
    fond->setFocus();
}

void Apropos::Form_Load() {
    placeOnScreen();
    Etiquette1->setText(QStringLiteral("Version ") + QStringLiteral("2017.09.29"));
}

// A double click on OK closes the box with its first click; its second
// click must not reach what lay beneath the box.
void Apropos::Command1_Click() {
    if (okPress_)
        SecondClickGuard::arm(*okPress_);
    done(QDialog::Accepted);
}

// The outer size, then the screen centring from the outer size the window
// reports: top = (screen height - height) / 2 - 500, left = (screen width -
// width) / 2, in twips, halves included, then to the nearest pixel.
void Apropos::placeOnScreen() {
    using face::nearestPixel;
    using face::pixelsToTwips;
    using face::twipsToPixels;
    const QSize outer(twipsToPixels(OuterWidth), twipsToPixels(OuterHeight));
    setFixedSize(outer.shrunkBy(frame_));
    const QSize reported = size().grownBy(frame_);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const float top =
        (pixelsToTwips(screen.height()) - pixelsToTwips(reported.height())) / 2.0f - 500.0f;
    const float left = (pixelsToTwips(screen.width()) - pixelsToTwips(reported.width())) / 2.0f;
    move(screen.topLeft() + QPoint(nearestPixel(left), nearestPixel(top)));
}

void Apropos::done(int result) {
    if (shown_ != this)
        return; // already closed: a second quick click on OK finds no box
    shown_ = nullptr;
    QDialog::done(result);
}

bool Apropos::event(QEvent* event) {
    // The window manager frames the box only once it is shown; the first
    // move after that tells the real frame, and the outer size and the
    // centring are done again with it.
    if (event->type() == QEvent::Move && isVisible()) {
        const QMargins frame = frameOf(this);
        if (!frame.isNull() && frame != frame_) {
            frame_ = frame;
            placeOnScreen();
        }
    }
    return QDialog::event(event);
}

bool Apropos::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Command1 && event->type() == QEvent::MouseButtonPress)
        okPress_.reset(static_cast<QMouseEvent*>(event)->clone());
    return QDialog::eventFilter(watched, event);
}

// The box has no minimize box, but some window managers offer one anyway:
// a minimized box comes straight back.
void Apropos::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    }
}

// No key of its own: Enter and Esc, which a dialog would take for its
// default and cancel buttons, do nothing here.
void Apropos::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

} // namespace varnek
