#ifndef VARNEK_DESKTOP_MAIN_WINDOW_H
#define VARNEK_DESKTOP_MAIN_WINDOW_H

// The calculator's main window: the face picture with its twenty key boxes,
// the display and the error mark, the hidden Enter button that holds the
// keyboard focus, the keyboard map, the click sound, the tape log, the
// position timer and the tray menu. What the keys compute is the keypad
// engine's business; the window only shows it.

#include "core/keypad_engine.h"
#include "core/tape_log.h"
#include "desktop/click_sound.h"
#include "desktop/program_folder.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace varnek {

class KeyBox;
class Tray;

class Varnek : public QWidget, public KeypadHost {
    Q_OBJECT

public:
    // Files beside the program (tape log, click sound, settings) are looked
    // for in programFolder; tests give a temporary folder. Without a folder
    // the calculator runs without its tape and its settings. The window is
    // loaded (Form_Load) when this returns, and not yet shown.
    explicit Varnek(std::optional<std::string> programFolder = varnek::programFolder(),
                    QWidget* parent = nullptr);
    ~Varnek() override;

    const std::optional<std::string>& programFolder() const { return programFolder_; }
    const KeypadEngine& engine() const { return engine_; }
    const ClickSound& clickSound() const { return clickSound_; }

    // Every key, clicked or typed, comes here with its key index.
    void Btn_Click(std::int16_t index);

    // The keyboard map: a typed character, and a key pressed with its
    // shift state (1 Shift, 2 Ctrl, 4 Alt).
    void Form_KeyPress(std::int16_t charCode);
    void Form_KeyDown(std::int16_t keyCode, std::int16_t shift);

    // KeypadHost
    void displayChanged(const std::u16string& aff) override;
    void setErrorMarkVisible(bool visible) override;
    void JoueSon() override;
    void focusEnter() override;

    // The controls, named as on the window's design.
    QLabel* Picture1 = nullptr;
    std::array<KeyBox*, 20> Btn{};
    QLabel* Aff = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Enter = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* mnTray = nullptr;
    std::array<QAction*, 5> mTray{};
    Tray* Tray1 = nullptr;

    // The window's variables. The flag holds -1 for on and 0 for off.
    char16_t SepDecimal = u'.';
    std::int16_t SonActif = 0;
    std::int16_t PosHaut = 0;
    std::int16_t PosGauche = 0;

public slots:
    void Enter_Click();
    void Timer1_Timer();
    void mTray_Click(std::int16_t index);
    void Tray1_Notify(qint32 value);

public:
    // Whether the window is minimized, as the window-state handlers test it
    // (window_states.cpp).
    bool windowMinimized() const { return minimized_; }
    // Unloads the window once, whichever way the program ends. It touches
    // nothing of the display, so it may run when the display is gone.
    void unload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload(std::int16_t& Cancel);
    void Form_Resize();
    void Form_MouseDown(std::int16_t button, std::int16_t shift, float x, float y);

    void createControls();
    void createTrayMenu();
    void setTabOrder();
    // The outer size is set in twips; the client size is what is left after
    // the window manager's frame, known only once the window is shown.
    void applyOuterSize();
    // A file beside the program; nothing when the folder is unknown.
    std::optional<std::string> besideProgram(const char* fileName) const;
    void openTape();
    // The window's outer height and width, top and left in twips, as the
    // window reports them: its frame on the pixel grid, 15 twips a pixel.
    float outerHeightTwips() const;
    float outerWidthTwips() const;
    float windowTop() const;
    float windowLeft() const;
    // Places the frame's top or left at the pixel nearest to the twips.
    void setWindowTop(float twips);
    void setWindowLeft(float twips);
    // The screen centring's top and left, in single precision.
    float centredTop() const;
    float centredLeft() const;
    void previewKeyPress(const QKeyEvent& event);
    void showAbout();
    // The tray icon and the window's two states (window_states.cpp).
    void createTray();
    void setWindowMinimized(bool minimized);
    void windowStateChanged();
    void hideInTray();
    void restoreWindow();
    void showWindow();
    void popUpTrayMenu();
    void quitProgram();

    std::optional<std::string> programFolder_;
    TapeLog tape_;
    KeypadEngine engine_;
    ClickSound clickSound_;
    bool unloaded_ = false;
    bool minimized_ = false;
};

} // namespace varnek

#endif
