#include "desktop/main_window.h"

#include "assets/picture.h"
#include "core/face_layout.h"
#include "core/keyboard_map.h"
#include "core/settings.h"
#include "desktop/key_box.h"
#include "desktop/regional_separator.h"
#include "desktop/tray.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace varnek {

namespace {

QRect pixelRect(const face::TwipRect& twips) {
    return QRect(face::twipsToPixels(twips.left), face::twipsToPixels(twips.top),
                 face::twipsToPixels(twips.width), face::twipsToPixels(twips.height));
}

QFont fontOf(const char* family, double pointSize, bool bold, bool italic) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void paintLabel(QLabel* label, const QColor& text, const QColor& back) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, back);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

// The key code of a key pressed, for the keys the calculator knows: Enter
// 13, letters and digits their upper-case character, F1-F12 from 112.
std::int16_t keyCodeOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return keyboard::KeyCodeEnter;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<std::int16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<std::int16_t>(keyboard::KeyCodeF1 + (key - Qt::Key_F1));
    return 0;
}

std::int16_t shiftStateOf(Qt::KeyboardModifiers modifiers) {
    std::int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= keyboard::ShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= keyboard::CtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= keyboard::AltMask;
    return shift;
}

const QColor DisplayBack(87, 23, 39);
const QColor DisplayText(255, 0, 0);

} // namespace

using face::nearestPixel;
using face::pixelsToTwips;

Varnek::Varnek(std::optional<std::string> programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      programFolder_(std::move(programFolder)), engine_(*this, tape_) {
    setWindowTitle(QStringLiteral("Varnek"));
    setWindowIcon(programIcon());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);
    setAutoFillBackground(true);

    createControls();
    createTrayMenu();
    createTray();
    setTabOrder();
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Varnek::Timer1_Timer);
    Timer1->start();

    // Key preview: the window sees every key before the control that has
    // the focus, and takes none away from it.
    qApp->installEventFilter(this);
    // The end of the desktop session, and the termination signals, end the
    // event loop: the window unloads first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { unload(); });
    Form_Load();
}

Varnek::~Varnek() {
    qApp->removeEventFilter(this);
    unload();
}

void Varnek::createControls() {
    Picture1 = new QLabel(this);
    Picture1->setGeometry(pixelRect(face::Picture1));
    Picture1->setPixmap(loadPicture(QStringLiteral(":/assets/face.png")));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setFocusPolicy(Qt::TabFocus);
    // A press on the face is the face's: it is not one on the window's own
    // surface (Form_MouseDown).
    Picture1->setAttribute(Qt::WA_NoMousePropagation);

    const QPixmap cap = loadPicture(QStringLiteral(":/assets/key_cap.png"));
    const QCursor hand = handCursor();
    for (std::int16_t index = 0; index < face::KeyCount; ++index) {
        auto* box = new KeyBox(index, cap, Picture1);
        box->setGeometry(pixelRect(face::keyBox(index)));
        box->setCursor(hand);
        connect(box, &KeyBox::clicked, this, [this](std::int16_t key) { Btn_Click(key); });
        Btn[static_cast<std::size_t>(index)] = box;
    }

    // Right-aligned and vertically centred; a text wider than the display
    // keeps its right end, the digits last typed, and loses its left end.
    Aff = new QLabel(QStringLiteral("0"), Picture1);
    Aff->setGeometry(pixelRect(face::Aff));
    Aff->setFont(fontOf("Liberation Sans", 18, true, false));
    Aff->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paintLabel(Aff, DisplayText, DisplayBack);

    Label1 = new QLabel(QStringLiteral("E"), Picture1);
    Label1->setGeometry(pixelRect(face::Label1));
    Label1->setFont(fontOf("Liberation Sans", 12, false, true));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintLabel(Label1, DisplayText, DisplayBack);
    Label1->raise();
    Label1->hide();

    Enter = new QPushButton(QStringLiteral("Enter"), this);
    Enter->setGeometry(pixelRect(face::Enter));
    Enter->setFont(fontOf("MS Sans Serif", 8.25, false, false));
    Enter->setAutoDefault(false);
    Enter->setDefault(false);
    Enter->setFocusPolicy(Qt::StrongFocus);
    connect(Enter, &QPushButton::clicked, this, &Varnek::Enter_Click);
    Enter->setFocus(Qt::OtherFocusReason);
}

void Varnek::createTrayMenu() {
    mnTray = new QMenu(QStringLiteral("TrayMenu"), this);
    mTray[0] = mnTray->addAction(QStringLiteral("Calculatrice..."));
    mTray[0]->setCheckable(true);
    mTray[0]->setChecked(true);
    mTray[1] = mnTray->addSeparator();
    mTray[2] = mnTray->addAction(QStringLiteral("Quitter"));
    mTray[3] = mnTray->addSeparator();
    mTray[4] = mnTray->addAction(QStringLiteral("A propos..."));
    for (std::int16_t index = 0; index < static_cast<std::int16_t>(mTray.size()); ++index)
        connect(mTray[static_cast<std::size_t>(index)], &QAction::triggered, this,
                [this, index] { mTray_Click(index); });
}

void Varnek::setTabOrder() {
    QWidget* previous = Enter;
    auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    chain(Picture1);
    for (int key : face::KeyTabOrder)
        chain(Btn[static_cast<std::size_t>(key)]);
}

void Varnek::Form_Load() {
    applyOuterSize();
    SepDecimal = readRegionalSeparator();
    engine_.setSepDecimal(SepDecimal);
    if (!programFolder_)
        std::fprintf(stderr, "Varnek : dossier du programme introuvable ; la calculatrice "
                             "continue sans bande ni réglages.\n");
    const std::optional<std::string> ini = besideProgram("Varnek.ini");
    if (const std::string notice = ini ? settingsFileNotice(*ini) : ""; !notice.empty())
        std::fputs(notice.c_str(), stderr);
    SonActif = ini ? readSonActif(*ini) : std::int16_t{-1};

    // Each coordinate by itself: the stored number where there is one, held
    // to what PosHaut and PosGauche can record, else the screen centring.
    const std::optional<float> top =
        ini ? readStoredCoordinate(*ini, "top", SepDecimal) : std::nullopt;
    setWindowTop(top ? clampToPositionRange(*top) : centredTop());
    PosHaut = positionFromTwips(windowTop());
    const std::optional<float> left =
        ini ? readStoredCoordinate(*ini, "left", SepDecimal) : std::nullopt;
    setWindowLeft(left ? clampToPositionRange(*left) : centredLeft());
    PosGauche = positionFromTwips(windowLeft());

    Tray1->ShowIcon();
    openTape();
}

// Without its tape the calculator still computes; the user is told once.
void Varnek::openTape() {
    const std::optional<std::string> tape = besideProgram("Varnek.log");
    if (!tape)
        return;
    const TapeOpening opening = tape_.open(*tape);
    const int error = errno;
    const char* why = nullptr;
    switch (opening) {
    case TapeOpening::Opened:
        return;
    case TapeOpening::Failed:
        why = std::strerror(error);
        break;
    case TapeOpening::NotRegular:
        why = "ce n'est pas un fichier ordinaire";
        break;
    case TapeOpening::RefusedLink:
        why = "lien refusé : il n'appartient pas à l'utilisateur ou ne mène à aucun fichier";
        break;
    }
    std::fprintf(stderr,
                 "Varnek : impossible d'ouvrir la bande %s (%s) ; la calculatrice "
                 "continue sans bande.\n",
                 tape->c_str(), why);
}

void Varnek::Form_Unload(std::int16_t& Cancel) {
    (void)Cancel;
    tape_.close();
    if (const std::optional<std::string> ini = besideProgram("Varnek.ini"))
        writeSettings(*ini, SonActif, PosHaut, PosGauche);
}

void Varnek::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    std::int16_t cancel = 0;
    Form_Unload(cancel);
}

void Varnek::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void Varnek::applyOuterSize() {
    const QSize outer(face::twipsToPixels(face::OuterWidth),
                      face::twipsToPixels(face::OuterHeight));
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = outer - frame;
    if (size() != client || minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
}

std::optional<std::string> Varnek::besideProgram(const char* fileName) const {
    if (!programFolder_)
        return std::nullopt;
    return varnek::besideProgram(*programFolder_, fileName);
}

float Varnek::outerHeightTwips() const {
    return pixelsToTwips(frameGeometry().height());
}

float Varnek::outerWidthTwips() const {
    return pixelsToTwips(frameGeometry().width());
}

float Varnek::windowTop() const {
    return pixelsToTwips(pos().y());
}

float Varnek::windowLeft() const {
    return pixelsToTwips(pos().x());
}

void Varnek::setWindowTop(float twips) {
    move(pos().x(), nearestPixel(twips));
}

void Varnek::setWindowLeft(float twips) {
    move(nearestPixel(twips), pos().y());
}

// The whole screen, 15 twips to the pixel; a half twip stays in the result.
float Varnek::centredTop() const {
    const QRect screen = this->screen()->geometry();
    return pixelsToTwips(screen.top()) +
           (pixelsToTwips(screen.height()) - outerHeightTwips()) / 2.0f - 500.0f;
}

float Varnek::centredLeft() const {
    const QRect screen = this->screen()->geometry();
    return pixelsToTwips(screen.left()) +
           (pixelsToTwips(screen.width()) - outerWidthTwips()) / 2.0f;
}

bool Varnek::event(QEvent* event) {
    // Under a window manager the frame is known only once the window is
    // mapped: give the outer size its frame then.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::WindowActivate:
        applyOuterSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool Varnek::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // A key the focused control leaves alone travels on to its parents;
    // preview it once, when it reaches the control it was meant for.
    QWidget* target = focusWidget() ? focusWidget() : this;
    if (widget == target)
        previewKeyPress(static_cast<const QKeyEvent&>(*event));
    return false;
}

void Varnek::previewKeyPress(const QKeyEvent& event) {
    Form_KeyDown(keyCodeOf(event), shiftStateOf(event.modifiers()));
    for (QChar character : event.text())
        Form_KeyPress(static_cast<std::int16_t>(character.unicode()));
}

void Varnek::Form_KeyPress(std::int16_t charCode) {
    if (const auto index = keyboard::keyIndexForCharacter(charCode))
        Btn_Click(*index);
}

void Varnek::Form_KeyDown(std::int16_t keyCode, std::int16_t shift) {
    switch (keyboard::keyDownRule(keyCode, shift)) {
    case keyboard::KeyDownRule::Equals:
        Btn_Click(11);
        break;
    case keyboard::KeyDownRule::ToggleSound:
        SonActif = static_cast<std::int16_t>(~SonActif);
        break;
    case keyboard::KeyDownRule::ShowAbout:
        showAbout();
        break;
    case keyboard::KeyDownRule::None:
        break;
    }
}

void Varnek::Enter_Click() {
    Btn_Click(11);
}

void Varnek::Btn_Click(std::int16_t index) {
    engine_.Btn_Click(index);
}

void Varnek::displayChanged(const std::u16string& aff) {
    Aff->setText(QString::fromStdU16String(aff));
}

void Varnek::setErrorMarkVisible(bool visible) {
    Label1->setVisible(visible);
}

void Varnek::focusEnter() {
    Enter->setFocus(Qt::OtherFocusReason);
}

void Varnek::JoueSon() {
    if (SonActif == 0)
        return;
    clickSound_.play(besideProgram("clic.wav").value_or(std::string()));
    // Let painting and timers run while the click starts, but keep the
    // user's input waiting: a key or click handled in here would act before
    // the key that is running, and "1" "2" typed quickly would show "21".
    // Waiting input is handled after this key, in the order it came.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The input held back is still queued, but the event loop has already
    // been told about it: without a new wake-up it would sleep on those keys
    // until the next event from the window system.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void Varnek::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        windowStateChanged();
    QWidget::changeEvent(event);
}

void Varnek::resizeEvent(QResizeEvent* event) {
    Form_Resize();
    QWidget::resizeEvent(event);
}

void Varnek::mousePressEvent(QMouseEvent* event) {
    std::int16_t button = 0;
    switch (event->button()) {
    case Qt::LeftButton:
        button = 1;
        break;
    case Qt::RightButton:
        button = 2;
        break;
    case Qt::MiddleButton:
        button = 4;
        break;
    default:
        break;
    }
    const QPointF at = event->position() * face::TwipsPerPixel;
    Form_MouseDown(button, shiftStateOf(event->modifiers()), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
    QWidget::mousePressEvent(event);
}

} // namespace varnek
