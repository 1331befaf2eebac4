#include "desktop/click_sound.h"

#include <QApplication>
#include <QFile>
#include <QUrl>

namespace varnek {

namespace {

// QSoundEffect plays RIFF WAVE files only and tells of a bad file late and
// quietly, so the header is looked at before each click.
bool looksLikeWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(12);
    return header.size() == 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

} // namespace

ClickSound::ClickSound() = default;
ClickSound::~ClickSound() = default;

QSoundEffect::Status ClickSound::status() const {
    return effect_ ? effect_->status() : QSoundEffect::Null;
}

void ClickSound::play(const std::string& wavFile) {
    const QString wavPath = QFile::decodeName(wavFile.c_str());
    if (wavFile.empty() || !looksLikeWav(wavPath)) {
        QApplication::beep();
        return;
    }
    // An effect that failed once stays in its Error state: start afresh.
    if (effect_ && effect_->status() == QSoundEffect::Error) {
        QApplication::beep();
        effect_.reset();
    }
    if (!effect_ || effectPath_ != wavPath)
        load(wavPath);
    effect_->stop();
    effect_->play();
}

void ClickSound::load(const QString& wavPath) {
    // Qt keeps the samples it loaded, failed ones too, by their address: a
    // fragment of its own gives every load its own.
    QUrl source = QUrl::fromLocalFile(wavPath);
    source.setFragment(QString::number(++loads_));
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(source);
    effectPath_ = wavPath;
}

} // namespace varnek
