/*
 * Plays a tone's pattern as a chain of timed steps. Play loads the pattern and calls step. Each
 * step frees the previous sink and buffer, starts a beep for a positive step, and arms a
 * single-shot timer for the step's length. The timer calls step again, looping over the pattern.
 * Once Stop has been asked and the pattern reaches its end, Finished is called instead.
 */
#include "gui/dialogs/AlarmTone.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtMath>

namespace {
// Sample rate of every beep in Hz.
constexpr int kRate = 16000;
}

AlarmTone::AlarmTone(QObject* parent) : QObject(parent) {
    // Single-shot: each step arms the timer for the next one, so steps never overlap.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

AlarmTone::~AlarmTone() {
    silence();
}

QList<int> AlarmTone::Pattern(int tone) {
    switch (tone) {
    case 1:
        return {1500, -250, 1500, -250};
    case 2:
        return {500, -50, 500, -50};
    case 3:
        return {500, -50, 1500, -250};
    case 4:
        return {500, -50, 500, -500};
    case 5:
        return {1000, -1000, 1000, -1000};
    default:
        return {};
    }
}

QByteArray AlarmTone::Beep(int ms, int rate) {
    // Example: 500 ms at 16000 Hz gives 8000 samples, that is 16000 bytes.
    const int n = rate * ms / 1000;
    // At 16000 Hz this is 80 samples of linear ramp.
    const int fade = rate / 200; // 5 ms at each end, against clicks
    QByteArray pcm(n * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < n; ++i) {
        double amp = 0.5;
        if (i < fade)
            amp *= double(i) / fade;
        else if (n - i < fade)
            amp *= double(n - i) / fade;
        // Half of full scale at most, scaled by the fade near either end.
        out[i] = qint16(amp * 32767 * qSin(2 * M_PI * 1000.0 * i / rate));
    }
    return pcm;
}

bool AlarmTone::HasAudio() const {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void AlarmTone::Play(int tone) {
    // A Play while a pattern runs is ignored, even for another tone.
    if (m_playing) return;
    m_pattern = Pattern(tone);
    if (m_pattern.isEmpty()) return; // plays nothing
    m_playing = true;
    m_stop = false;
    m_index = 0;
    step();
}

void AlarmTone::Stop() {
    // Only a flag: step ends the loop when the pattern reaches its end, so the remaining steps
    // still play.
    m_stop = true;
}

void AlarmTone::silence() {
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    delete m_buffer;
    m_buffer = nullptr;
}

void AlarmTone::step() {
    // The previous beep's sink is stopped and freed before the next step starts.
    silence();
    // Reached after the last step; with Stop asked, the loop ends here, otherwise it starts again
    // at step 0.
    if (m_index == m_pattern.size()) {
        m_index = 0;
        if (m_stop) {
            m_playing = false;
            if (Finished) Finished();
            return;
        }
    }
    const int ms = m_pattern[m_index++];
    // A negative step is a pause: no sound, but the timer still waits its length through qAbs.
    if (ms > 0) {
        if (BeepStarted) BeepStarted(ms);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull()) {
            QAudioFormat format;
            format.setSampleRate(kRate);
            format.setChannelCount(1);
            format.setSampleFormat(QAudioFormat::Int16);
            // Without this format the beep stays silent while its timing and BeepStarted still
            // happen.
            if (device.isFormatSupported(format)) {
                m_buffer = new QBuffer;
                m_buffer->setData(Beep(ms, kRate));
                m_buffer->open(QIODevice::ReadOnly);
                m_sink = new QAudioSink(device, format);
                m_sink->start(m_buffer);
            }
        }
    }
    m_timer.start(qAbs(ms));
}
