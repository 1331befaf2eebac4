#ifndef VARNEK_ABOUT_APROPOS_H
#define VARNEK_ABOUT_APROPOS_H

#include <QDialog>
#include <QMargins>

#include <memory>

class QFrame;
class QLabel;
class QMouseEvent;
class QPushButton;

namespace varnek {

// The About box: product name, a small picture of the calculator, the
// version line and an OK button. It exists only while it is shown: every
// opening builds it anew and centres it again, and every closing (OK, the
// close box, unloadIfOpen) destroys it.
//
// It is modal to its owner only, not to the whole program, so that the tray
// icon and the tray menu keep working while it is open. It has no taskbar
// button, wherever its owner is, and a window manager that minimizes it
// anyway sees it come straight back.
class Apropos : public QDialog {
    Q_OBJECT

public:
    // Shows the box over `owner` and returns once it has been closed. While a
    // box is shown, a further request only raises it and returns at once.
    static void showModal(QWidget* owner);

    // Closes the shown box, if any; the showModal() that opened it returns
    // once the caller's handler has ended. Without a box, nothing happens.
    static void unloadIfOpen();

    static bool isOpen();

    ~Apropos() override;

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit Apropos(QWidget* owner);

    void buildControls();
    void Form_Load();
    void Command1_Click();
    void placeOnScreen();

    QFrame* fond = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Etiquette1 = nullptr;
    QLabel* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

    // The frame the window manager puts around the box, as last known.
    QMargins frame_;
    // The last press of a mouse button on OK.
    std::unique_ptr<QMouseEvent> okPress_;

    static Apropos* shown_;
};

} // namespace varnek

#endif
