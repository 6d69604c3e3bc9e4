// The program's own picture on the clipboard.
//
// Other programs ask for the picture when they paste, in the format they
// prefer; nearly all ask for PNG first. The formats are offered in the order
// PNG, BMP, then the others Qt writes; each carries the picture's colour
// profile where the format can hold it (PNG always; JPEG and others when Qt
// understands the profile). The PNG is encoded on worker threads
// from the moment the picture goes on the clipboard, so a request is answered
// from ready bytes; one that comes earlier waits for the encoder, not for a
// whole encoding of its own. Every other format is encoded at most once, on
// a thread of its own from its first request, and kept for the next (a
// clipboard manager that saves every format when the program ends asks for
// each of them once).
//
// The picture is held as a value (its pixels shared, not copied), so a later
// run on the working picture gives that picture new pixels and leaves these.
#pragma once

#include <atomic>
#include <future>
#include <mutex>

#include <QHash>
#include <QImage>
#include <QMimeData>

#include "picture.h"

namespace duskline::platform {

class PictureMimeData : public QMimeData {
  public:
    // Starts encoding the PNG; picture must not be empty.
    explicit PictureMimeData(const Picture& picture);
    // Stops the PNG's encoder and waits for it and every other encoding.
    ~PictureMimeData() override;

    const Picture& picture() const { return picture_; }
    // The PNG's bytes, waiting for the encoder if need be. When the encoder
    // found no memory, the PNG is encoded again here; empty when that fails
    // too.
    QByteArray png() const;
    // The encoder's PNG, for handing over without waiting: ready once the
    // encoder has finished; empty when it found no memory or was stopped.
    std::shared_future<QByteArray> png_from_encoder() const { return png_future_; }
    // The bytes of another offered format, for handing over without waiting:
    // the first call starts encoding them on a thread of its own; empty when
    // the format cannot be written or memory ran out. On any thread.
    std::shared_future<QByteArray> encoding(const QString& mime_type) const;

    QStringList formats() const override;
    bool hasFormat(const QString& mime_type) const override;

  protected:
    QVariant retrieveData(const QString& mime_type, QMetaType type) const override;

  private:
    // Qt's own form of the picture, made on first use; on any thread.
    QImage image() const;
    // Encodes the PNG, on whichever thread calls; empty when memory runs out
    // or the encoder is stopped.
    QByteArray encoded_png() const;
    QByteArray encoded(const QString& mime_type) const;

    const Picture picture_;
    std::atomic<bool> stop_{false};
    std::shared_future<QByteArray> png_future_;
    mutable QByteArray png_;
    // Made on first use, by whichever thread asks first.
    mutable std::mutex image_mutex_;
    mutable QImage image_;
    mutable std::mutex others_mutex_;
    mutable QHash<QString, std::shared_future<QByteArray>> others_; // other formats
};

} // namespace duskline::platform
