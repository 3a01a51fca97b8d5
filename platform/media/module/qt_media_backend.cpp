// The media module: sound, microphone, clip decoding and camera over Qt Multimedia, loaded the
// first time one of them is used.
#include <memory>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/media/media_backend.h"

namespace platform {

namespace {

// Only rate and channels come from the caller; samples are always signed 16-bit, as AudioFormat
// says.
QAudioFormat qtFormat(const AudioFormat& format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    qt.setSampleFormat(QAudioFormat::Int16);
    return qt;
}

class QtAudioSink final : public AudioSink {
public:
    QtAudioSink(const QAudioDevice& device, const AudioFormat& format)
        : mSink(std::make_unique<QAudioSink>(device, qtFormat(format)))
    {
        // start() gives the device to push samples into; null means the output did not open, which
        // openAudioSink checks through isOpen.
        mDevice = mSink->start();
    }
    ~QtAudioSink() override { mSink->stop(); }
    bool isOpen() const { return mDevice != nullptr; }

    qint64 bytesFree() const override { return mSink->bytesFree(); }
    qint64 write(const char* data, qint64 size) override
    {
        // Without a device this returns -1, which SinkOutput's pump treats as nothing taken.
        return mDevice ? mDevice->write(data, size) : -1;
    }

private:
    std::unique_ptr<QAudioSink> mSink;
    QIODevice* mDevice = nullptr;  // owned by the sink
};

class QtAudioSource final : public AudioSource {
public:
    QtAudioSource(const QAudioDevice& device, AudioSourceEvents* events)
    {
        // 16 kHz mono is tried first; otherwise the device's preferred rate and channels are kept
        // with 16-bit samples forced, and mFormat reports what was chosen.
        QAudioFormat format = qtFormat(AudioFormat{16000, 1});
        if (!device.isFormatSupported(format)) {
            format = device.preferredFormat();
            format.setSampleFormat(QAudioFormat::Int16);
        }
        mFormat = AudioFormat{format.sampleRate(), format.channelCount()};
        mSource = std::make_unique<QAudioSource>(device, format);
        mDevice = mSource->start();
        // mContext receives readyRead, so the destructor can cut the events before the source
        // stops.
        if (mDevice)
            QObject::connect(mDevice, &QIODevice::readyRead, &mContext,
                             [events] { events->audioSourceReadable(); });
    }
    ~QtAudioSource() override
    {
        // Disconnecting first means no audioSourceReadable reaches the events object during or
        // after stop.
        if (mDevice) mDevice->disconnect(&mContext);
        mSource->stop();
    }
    bool isOpen() const { return mDevice != nullptr; }

    AudioFormat format() const override { return mFormat; }
    QByteArray readAll() override { return mDevice ? mDevice->readAll() : QByteArray(); }

private:
    QObject mContext;  // the receiver of the device's signal
    std::unique_ptr<QAudioSource> mSource;
    QIODevice* mDevice = nullptr;  // owned by the source
    AudioFormat mFormat;
};

class QtAudioDecoding final : public AudioDecoding {
public:
    QtAudioDecoding(const QByteArray& clip, AudioDecodingEvents* events)
        : mClip(clip), mBuffer(&mClip)
    {
        mBuffer.open(QIODevice::ReadOnly);
        QAudioFormat format;
        // Only the sample format is asked for, leaving rate and channels to the clip.
        format.setSampleFormat(QAudioFormat::Int16);
        mDecoder.setAudioFormat(format);
        mDecoder.setSourceDevice(&mBuffer);
        QObject::connect(&mDecoder, &QAudioDecoder::bufferReady, &mContext, [this, events] {
            const QAudioBuffer buffer = mDecoder.read();
            // Invalid or non-16-bit buffers are dropped silently, so decodedSamples sees only
            // 16-bit data.
            if (!buffer.isValid() || buffer.format().sampleFormat() != QAudioFormat::Int16) return;
            events->decodedSamples(
                QByteArray(buffer.constData<char>(), buffer.byteCount()),
                AudioFormat{buffer.format().sampleRate(), buffer.format().channelCount()});
        });
        QObject::connect(&mDecoder, &QAudioDecoder::finished, &mContext,
                         [events] { events->decodingFinished(); });
        // qOverload picks the error signal out of the overloads that share its name.
        QObject::connect(&mDecoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error),
                         &mContext, [this, events](QAudioDecoder::Error) {
                             events->decodingFailed(mDecoder.errorString());
                         });
        mDecoder.start();
        if (mDecoder.error() != QAudioDecoder::NoError) {
            // Told on a later pass, as every outcome is.
            const QString why = mDecoder.errorString();
            // The timer's context is mContext, so deleting the decoding before that pass cancels
            // the event.
            QTimer::singleShot(0, &mContext, [events, why] { events->decodingFailed(why); });
        }
    }
    ~QtAudioDecoding() override
    {
        // Disconnecting before stop keeps any signal that stop emits from reaching the events
        // object.
        mDecoder.disconnect(&mContext);
        mDecoder.stop();
    }

private:
    QObject mContext;  // the receiver of the decoder's signals
    QByteArray mClip;
    QBuffer mBuffer;
    QAudioDecoder mDecoder;
};

class QtCameraDevice final : public CameraDevice {
public:
    explicit QtCameraDevice(CameraEvents* events)
    {
        // All three objects are children of mContext, so they are deleted with it, after the
        // session member.
        mCamera = new QCamera(QMediaDevices::defaultVideoInput(), &mContext);
        mCapture = new QImageCapture(&mContext);
        mSink = new QVideoSink(&mContext);
        mSession.setCamera(mCamera);
        mSession.setImageCapture(mCapture);
        mSession.setVideoSink(mSink);
        QObject::connect(
            mSink, &QVideoSink::videoFrameChanged, &mContext,
            [events](const QVideoFrame& frame) { events->cameraPreviewFrame(frame.toImage()); });
        QObject::connect(mCapture, &QImageCapture::imageCaptured, &mContext,
                         [events](int, const QImage& image) { events->cameraCaptured(image); });
        QObject::connect(
            mCapture, &QImageCapture::errorOccurred, &mContext,
            [events](int, QImageCapture::Error, const QString& message) {
                // A failed capture sends a console line and a null picture, so the controller's
                // delegate still hears of the request.
                events->cameraMessage(QStringLiteral("the picture failed: ") + message);
                events->cameraCaptured(QImage());
            });
        QObject::connect(
            mCamera, &QCamera::errorOccurred, &mContext,
            [events](QCamera::Error, const QString& message) { events->cameraMessage(message); });
        mCamera->start();
    }
    ~QtCameraDevice() override
    {
        // All three sources are cut from mContext before the camera stops, so stopping raises no
        // event.
        for (QObject* source : {static_cast<QObject*>(mCamera), static_cast<QObject*>(mCapture),
                                static_cast<QObject*>(mSink)})
            source->disconnect(&mContext);
        mCamera->stop();
    }

    bool capture() override
    {
        // False lets the controller post a null photo itself.
        if (!mCapture->isReadyForCapture()) return false;
        mCapture->capture();
        return true;
    }

private:
    QObject mContext;  // parent of the camera objects and receiver of their signals
    QMediaCaptureSession mSession;
    QCamera* mCamera = nullptr;
    QImageCapture* mCapture = nullptr;
    QVideoSink* mSink = nullptr;
};

class QtMediaBackend final : public MediaBackend {
public:
    // Once released the sink belongs to the caller; one that did not open is deleted here.
    AudioSink* openAudioSink(const AudioFormat& format) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return nullptr;
        auto sink = std::make_unique<QtAudioSink>(device, format);
        return sink->isOpen() ? sink.release() : nullptr;
    }
    bool hasMicrophone() override { return !QMediaDevices::defaultAudioInput().isNull(); }
    AudioSource* startMicrophone(AudioSourceEvents* events) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) return nullptr;
        auto source = std::make_unique<QtAudioSource>(device, events);
        return source->isOpen() ? source.release() : nullptr;
    }
    AudioDecoding* startDecoding(const QByteArray& clip, AudioDecodingEvents* events) override
    {
        // An object is returned even when decoding cannot start; that failure arrives later
        // through decodingFailed.
        return new QtAudioDecoding(clip, events);
    }
    bool hasCamera() override { return !QMediaDevices::videoInputs().isEmpty(); }
    CameraDevice* startCamera(CameraEvents* events) override { return new QtCameraDevice(events); }
};

}  // namespace

}  // namespace platform

// The exported entry: one backend per process, handed only to a caller built for the same
// interface version.
extern "C" __attribute__((visibility("default"))) platform::MediaBackend* parlance_media_backend(
    int interfaceVersion)
{
    static platform::QtMediaBackend backend;
    return interfaceVersion == platform::kMediaBackendVersion ? &backend : nullptr;
}
