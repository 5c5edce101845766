// The sound plugin: the cues through QSoundEffect. Kept out of the program so that it starts
// without loading Qt Multimedia and the audio libraries.
#include "platform/SoundOutput.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace qarn {

class SoundEffectOutput : public QObject, public SoundOutput {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QARN_SOUND_OUTPUT_IID)
    Q_INTERFACES(qarn::SoundOutput)

public:
    void play(const QString& path, bool loop) override {
        // Without an application there is no one to end the sound in time, and no event loop to play it.
        if (!QCoreApplication::instance()) return;
        if (!effect_) {
            QCoreApplication* application = QCoreApplication::instance();
            // One effect at a time, as the program only ever plays one cue at once. The application
            // owns it: an effect still alive when the exit handlers run, after the application,
            // aborts the program inside its destructor. The pointer only watches it.
            effect_ = new QSoundEffect(application);
            // Gone while the application is still whole; being its child covers an end without exec().
            connect(application, &QCoreApplication::aboutToQuit, effect_, &QObject::deleteLater);
        }
        effect_->stop();
        effect_->setSource(QUrl::fromLocalFile(path));
        effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        effect_->play();
    }

    void stop() override {
        if (effect_) effect_->stop();
    }

    bool isLoading() const override { return effect_ && effect_->status() == QSoundEffect::Loading; }

private:
    QPointer<QSoundEffect> effect_;
};

}  // namespace qarn

#include "SoundEffectPlugin.moc"
