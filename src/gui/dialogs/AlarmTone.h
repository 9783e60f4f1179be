#pragma once
// The alarm tone test: a 1000 Hz beep pattern played over and over until stopped. It runs on
// timers, so the window goes on working while it plays; without an audio device it keeps the same
// timing and stays silent.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class QAudioSink;
class QBuffer;

class AlarmTone : public QObject {
public:
    explicit AlarmTone(QObject* parent = nullptr);
    ~AlarmTone() override;

    // The steps of a tone in ms: a beep is positive, a pause negative; empty for an unknown tone.
    static QList<int> Pattern(int tone);
    // 16-bit mono samples of a 1000 Hz sine at `rate` Hz, faded in and out.
    static QByteArray Beep(int ms, int rate);

    void Play(int tone);
    // Ends the loop once the pattern under way is complete.
    void Stop();
    bool IsPlaying() const { return m_playing; }
    bool HasAudio() const;

    std::function<void()> Finished;
    std::function<void(int ms)> BeepStarted; // every beep, audible or not

private:
    void step();
    void silence();
    QTimer m_timer;
    QList<int> m_pattern;
    int m_index = 0;
    bool m_playing = false;
    bool m_stop = false;
    QAudioSink* m_sink = nullptr;
    QBuffer* m_buffer = nullptr;
};
