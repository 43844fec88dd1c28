// The X screen through Xlib. Snapshots use MIT-SHM (XShmGetImage): the server writes the root
// window's pixels straight into memory shared with us, about a hundred times faster than
// XGetImage, which is kept only for servers without the extension.
// Qt first: Xlib's macros (Status, Bool, None) clash with Qt's headers.
#include "platform/screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

// --- X errors ------------------------------------------------------------------------------
// Xlib reports errors through one process-wide handler whose default ends the program. Ours
// records errors raised by a screen request of this thread and passes all others on.

thread_local Display* errorWatchDisplay = nullptr;
thread_local bool errorSeen = false;
XErrorHandler previousErrorHandler = nullptr;

int OnXError(Display* display, XErrorEvent* event) {
    if (display == errorWatchDisplay) {
        errorSeen = true;
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, event) : 0;
}

void InstallErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] { previousErrorHandler = XSetErrorHandler(OnXError); });
}

// --- Lost display ---------------------------------------------------------------------------
// When the display ends, Xlib calls the process-wide I/O error handler and then ends the whole
// process from whichever thread noticed, even while another thread is finishing a recording.
// The connections of this file are told apart (each belongs to the thread that uses it): for
// them the handler only marks the connection lost, and their exit handler returns, so the
// failed call returns and the caller goes on. Other connections (the toolkit's) keep the
// handler that was there before.

thread_local Display* threadDisplay = nullptr;
thread_local bool threadDisplayLost = false;
XIOErrorHandler previousIOErrorHandler = nullptr;

int OnXIOError(Display* display) {
    if (display != nullptr && display == threadDisplay) {
        threadDisplayLost = true;
        return 0;
    }
    return previousIOErrorHandler != nullptr ? previousIOErrorHandler(display) : 0;
}

void GoOnAfterIOError(Display*, void*) {}

void InstallIOErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] { previousIOErrorHandler = XSetIOErrorHandler(OnXIOError); });
}

// A request written after the server went away raises SIGPIPE, which ends the whole process
// before the I/O error handler could mark the connection lost. The thread that owns a
// connection blocks it, so that such a write fails with EPIPE and Xlib reports the loss.
void BlockBrokenPipeSignal() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// Watches one display for errors from construction to destruction; errors() syncs first so
// that every request sent so far has been answered.
class ErrorWatch {
public:
    explicit ErrorWatch(Display* display) {
        InstallErrorHandler();
        errorWatchDisplay = display;
        errorSeen = false;
    }
    ~ErrorWatch() { errorWatchDisplay = nullptr; }
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;
    bool errors(Display* display) {
        XSync(display, False);
        return errorSeen;
    }
};

// --- Shared images ---------------------------------------------------------------------------

// Bytes of one row of `width` pixels in an image of `format`'s layout, padded as the server pads.
std::size_t RowBytes(const XImage& format, int width) {
    return std::size_t((width * format.bits_per_pixel + format.bitmap_pad - 1) / format.bitmap_pad *
                       (format.bitmap_pad / 8));
}

// An image of the default visual in memory shared with the server (MIT-SHM), attached to one
// connection.
class SharedImage {
public:
    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    XImage* image() const { return image_; }
    std::size_t bytes() const { return image_ != nullptr ? std::size_t(image_->bytes_per_line) * std::size_t(image_->height) : 0; }

    // Replaces the image by one of width x height. False when the server cannot share memory
    // with us (a server on another machine) or none could be made.
    bool make(Display* display, int width, int height) {
        release(display, false);
        const int screen = DefaultScreen(display);
        XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                        ZPixmap, nullptr, &segment_, unsigned(width), unsigned(height));
        if (image == nullptr) return false;
        const std::size_t bytes = std::size_t(image->bytes_per_line) * std::size_t(image->height);
        segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            XDestroyImage(image);
            return false;
        }
        segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(segment_.shmid, IPC_RMID, nullptr);
            XDestroyImage(image);
            return false;
        }
        image->data = segment_.shmaddr;
#ifdef MADV_POPULATE_WRITE
        // The segment's pages made at once: faulting them in one by one, on the first read of
        // the screen, cost both this process and the X server many times more.
        madvise(segment_.shmaddr, bytes, MADV_POPULATE_WRITE);
#endif
        segment_.readOnly = False;
        bool attached = false;
        {
            ErrorWatch watch(display);
            attached = XShmAttach(display, &segment_) != 0 && !watch.errors(display);
        }
        // Marked for removal now: the segment goes away when both sides have detached, even if
        // this process dies.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!attached) {
            shmdt(segment_.shmaddr);
            XDestroyImage(image);
            return false;
        }
        image_ = image;
        return true;
    }

    void release(Display* display, bool lost) {
        if (image_ == nullptr) return;
        if (!lost) {
            XShmDetach(display, &segment_);
            XSync(display, False);
        }
        XDestroyImage(image_);  // frees the header only; the data is the segment
        shmdt(segment_.shmaddr);
        image_ = nullptr;
    }

private:
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
};

// --- Per-thread connection -----------------------------------------------------------------

class ScreenConnection {
public:
    ScreenConnection() = default;
    ScreenConnection(const ScreenConnection&) = delete;
    ScreenConnection& operator=(const ScreenConnection&) = delete;
    ~ScreenConnection() {
        releaseImage();
        area_.release(display_, lost());
        if (display_ != nullptr) XCloseDisplay(display_);
        if (threadDisplay == display_) threadDisplay = nullptr;
    }

    // This thread's connection; null when there is none or it was lost.
    Display* display() {
        if (threadDisplayLost) return nullptr;
        if (display_ == nullptr && !openFailed_) {
            InstallIOErrorHandler();
            BlockBrokenPipeSignal();
            display_ = XOpenDisplay(nullptr);
            openFailed_ = display_ == nullptr;
            if (display_ != nullptr) {
                threadDisplay = display_;
                XSetIOErrorExitHandler(display_, GoOnAfterIOError, nullptr);
                int major = 0;
                int minor = 0;
                Bool pixmaps = False;
                shmAvailable_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) == True;
            }
        }
        return display_;
    }

    Window root() { return DefaultRootWindow(display_); }

    // The root window's current size (it follows changes of the screen configuration).
    QSize rootSize() {
        if (display() == nullptr) return {};
        Window rootReturn = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        if (XGetGeometry(display_, root(), &rootReturn, &x, &y, &width, &height, &border, &depth) == 0) {
            knownSize_ = QSize();
            return {};
        }
        knownSize_ = QSize(int(width), int(height));
        sizeCheckedAt_ = std::chrono::steady_clock::now();
        return knownSize_;
    }

    // The whole root window, in an image owned by this connection until the next grab.
    const XImage* grab() {
        const QSize size = grabSize();
        if (size.isEmpty() || lost()) return nullptr;
        const bool freshImage = whole_.image() == nullptr || whole_.image()->width != size.width() ||
                                whole_.image()->height != size.height();
        if (shmAvailable_ && ensureWholeImage(size)) {
            // A failed XShmGetImage comes back as an error reply and a zero status.
            ErrorWatch watch(display_);
            if (XShmGetImage(display_, root(), whole_.image(), 0, 0, AllPlanes) != 0 && !lost()) return whole_.image();
            releaseImage();
            if (lost()) return nullptr;
            knownSize_ = QSize();  // perhaps the screen got smaller: ask again next time
            // Failing on a segment attached just now means the server cannot use it (another
            // handler may have swallowed the attach error): use XGetImage from now on. Otherwise
            // the screen changed size between the two requests; the next call tries again.
            if (freshImage) shmAvailable_ = false;
            return nullptr;
        }
        // Fallback for servers without MIT-SHM.
        releaseImage();
        ErrorWatch watch(display_);
        plainImage_ = XGetImage(display_, root(), 0, 0, unsigned(size.width()), unsigned(size.height()),
                                AllPlanes, ZPixmap);
        if (plainImage_ == nullptr || watch.errors(display_)) {
            releaseImage();
            knownSize_ = QSize();
            return nullptr;
        }
        return plainImage_;
    }

    // `area` of the root window, read into a shared image of its own, sized for the largest area
    // read so far: `view` describes it. The screen must have the size `size`. False when the
    // screen has another size now or cannot be read through shared memory.
    bool grabArea(QSize size, const QRect& area, XImage& view) {
        if (display() == nullptr || !shmAvailable_ || size != grabSize()) return false;
        if (area.isEmpty() || !QRect(QPoint(0, 0), size).contains(area)) return false;
        XImage* image = area_.image();
        if (image == nullptr || RowBytes(*image, area.width()) * std::size_t(area.height()) > area_.bytes()) {
            // Rows of the screen's width, as many as hold the area: the server pads the area's
            // rows only for the area's width.
            const int rows = image == nullptr
                                 ? area.height()
                                 : int((RowBytes(*image, area.width()) * std::size_t(area.height()) +
                                        std::size_t(image->bytes_per_line) - 1) / std::size_t(image->bytes_per_line));
            if (!area_.make(display_, size.width(), rows)) {
                shmAvailable_ = false;
                return false;
            }
            image = area_.image();
        }
        view = *image;
        view.width = area.width();
        view.height = area.height();
        view.bytes_per_line = int(RowBytes(view, view.width));
        // A failed XShmGetImage comes back as an error reply and a zero status.
        ErrorWatch watch(display_);
        if (XShmGetImage(display_, root(), &view, area.left(), area.top(), AllPlanes) == 0 || lost()) {
            knownSize_ = QSize();  // perhaps the screen got smaller: ask again next time
            return false;
        }
        return true;
    }

    bool pointer(int& x, int& y) {
        if (display() == nullptr) return false;
        Window rootReturn = 0;
        Window child = 0;
        int winX = 0;
        int winY = 0;
        unsigned mask = 0;
        return XQueryPointer(display_, root(), &rootReturn, &child, &x, &y, &winX, &winY, &mask) == True &&
               !lost();
    }

    static bool lost() { return threadDisplayLost; }

private:
    // The root size for a grab. Asking the server costs a round trip per snapshot, so the answer
    // is kept for a while; a grab that fails (as one of a screen that got smaller does) makes
    // the next one ask again, and a larger screen is seen within kSizeRecheck.
    QSize grabSize() {
        const auto now = std::chrono::steady_clock::now();
        if (!knownSize_.isEmpty() && now - sizeCheckedAt_ < kSizeRecheck) return knownSize_;
        return rootSize();
    }

    bool ensureWholeImage(QSize size) {
        if (whole_.image() != nullptr && whole_.image()->width == size.width() &&
            whole_.image()->height == size.height()) {
            return true;
        }
        releaseImage();
        if (!whole_.make(display_, size.width(), size.height())) {
            shmAvailable_ = false;
            return false;
        }
        return true;
    }

    void releaseImage() {
        whole_.release(display_, lost());
        if (plainImage_ != nullptr) {
            XDestroyImage(plainImage_);
            plainImage_ = nullptr;
        }
    }

    static constexpr std::chrono::milliseconds kSizeRecheck{250};

    Display* display_ = nullptr;
    QSize knownSize_;
    std::chrono::steady_clock::time_point sizeCheckedAt_;
    bool openFailed_ = false;
    bool shmAvailable_ = false;
    SharedImage whole_;  // whole snapshots
    SharedImage area_;   // areas read alone
    XImage* plainImage_ = nullptr;
};

ScreenConnection& Connection() {
    thread_local ScreenConnection connection;
    return connection;
}

// True when the image holds 32-bit pixels laid out blue, green, red, unused in memory.
bool IsBgrx(const XImage& image) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
           image.green_mask == 0x00ff00 && image.blue_mask == 0x0000ff;
}

// Any other pixel layout, one pixel at a time (only odd servers take this path).
void ConvertAnyRows(XImage& image, const QRect& area, std::uint8_t* out, std::size_t outStride, bool bottomUp) {
    const auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint8_t {
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long value = (pixel & mask) >> shift;
        const unsigned long maximum = mask >> shift;
        return std::uint8_t(value * 255 / maximum);
    };
    for (int row = 0; row < area.height(); ++row) {
        std::uint8_t* to = out + std::size_t(bottomUp ? area.height() - 1 - row : row) * outStride;
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(&image, area.left() + x, area.top() + row);
            to[3 * x] = channel(pixel, image.blue_mask);
            to[3 * x + 1] = channel(pixel, image.green_mask);
            to[3 * x + 2] = channel(pixel, image.red_mask);
        }
    }
}

}  // namespace

// Kept to plain loops so that the compiler vectorises it (GCC does so at O3 only); target_clones
// picks the AVX2 build at load time where the processor has it. About 0.8 ms at 1920x1080
// against 1.6-1.9 ms unvectorised.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default"), optimize("O3")))
#elif defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void ConvertBgrxRows(const std::uint8_t* source, std::size_t sourceStride, int width, int height,
                     std::uint8_t* lastRow, std::size_t pictureStride) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* __restrict from = source + std::size_t(y) * sourceStride;
        std::uint8_t* __restrict to = lastRow + std::size_t(height - 1 - y) * pictureStride;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
}

void ConvertBgrxToPictureRows(const std::uint8_t* source, std::size_t sourceStride, int width, int height,
                              std::uint8_t* pictureRows) {
    const std::size_t stride = std::size_t(PictureStride(width));
    const std::size_t pixels = std::size_t(width) * 3;
    ConvertBgrxRows(source, sourceStride, width, height, pictureRows, stride);
    for (int y = 0; y < height && stride > pixels; ++y) {
        std::memset(pictureRows + std::size_t(y) * stride + pixels, 0, stride - pixels);
    }
}

bool ScreenSnapshotInto(PictureBytes& out) {
    ScreenConnection& connection = Connection();
    if (connection.display() == nullptr) return false;
    const XImage* grabbed = connection.grab();
    if (grabbed == nullptr) return false;
    XImage& image = const_cast<XImage&>(*grabbed);
    const int width = image.width;
    const int height = image.height;
    ResizeBytes(out, kPictureHeaderSize + std::size_t(PictureStride(width)) * std::size_t(height));
    WritePictureHeader(out.data(), width, height);
    std::uint8_t* rows = out.data() + kPictureHeaderSize;
    if (IsBgrx(image)) {
        ConvertBgrxToPictureRows(reinterpret_cast<const std::uint8_t*>(image.data), std::size_t(image.bytes_per_line),
                                 width, height, rows);
    } else {
        const std::size_t stride = std::size_t(PictureStride(width));
        std::memset(rows, 0, stride * std::size_t(height));
        ConvertAnyRows(image, QRect(0, 0, width, height), rows, stride, true);
    }
    return true;
}

PictureBytes ScreenSnapshot() {
    PictureBytes bytes;
    if (!ScreenSnapshotInto(bytes)) return {};
    return bytes;
}

QImage ScreenArea(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    QImage area(width, height, QImage::Format_BGR888);
    if (area.isNull()) return {};
    area.fill(Qt::black);
    ScreenConnection& connection = Connection();
    if (connection.display() == nullptr) return area;
    const XImage* grabbed = connection.grab();
    if (grabbed == nullptr) return area;
    XImage& image = const_cast<XImage&>(*grabbed);
    const QRect inside = QRect(x, y, width, height).intersected(QRect(0, 0, image.width, image.height));
    if (inside.isEmpty()) return area;
    std::uint8_t* first = area.scanLine(inside.top() - y) + std::size_t(inside.left() - x) * 3;
    const std::size_t outStride = std::size_t(area.bytesPerLine());
    if (!IsBgrx(image)) {
        ConvertAnyRows(image, inside, first, outStride, false);
        return area;
    }
    for (int row = 0; row < inside.height(); ++row) {
        const auto* from = reinterpret_cast<const std::uint8_t*>(image.data) +
                           std::size_t(inside.top() + row) * std::size_t(image.bytes_per_line) +
                           std::size_t(inside.left()) * 4;
        std::uint8_t* to = first + std::size_t(row) * outStride;
        for (int col = 0; col < inside.width(); ++col) {
            to[3 * col] = from[4 * col];
            to[3 * col + 1] = from[4 * col + 1];
            to[3 * col + 2] = from[4 * col + 2];
        }
    }
    return area;
}

bool ScreenLost() { return ScreenConnection::lost(); }

int ScreenWidth() { return std::max(0, Connection().rootSize().width()); }

int ScreenHeight() { return std::max(0, Connection().rootSize().height()); }

bool PointerPosition(int& x, int& y) {
    x = 0;
    y = 0;
    if (Connection().pointer(x, y)) return true;
    x = 0;
    y = 0;
    return false;
}

int MouseX() {
    int x = 0;
    int y = 0;
    PointerPosition(x, y);
    return x;
}

int MouseY() {
    int x = 0;
    int y = 0;
    PointerPosition(x, y);
    return y;
}

bool ScreenReadArea(int width, int height, int left, int top, int right, int bottom, const ScreenRowSink& sink) {
    const QRect area(left, top, right - left, bottom - top);
    XImage view{};
    if (!Connection().grabArea(QSize(width, height), area, view)) return false;
    // One row at a time through a small buffer that stays in the cache while the reader uses it.
    thread_local std::vector<std::uint8_t> row;
    row.resize(3 * std::size_t(area.width()));
    const bool bgrx = IsBgrx(view);
    for (int y = 0; y < area.height(); ++y) {
        if (bgrx) {
            ConvertBgrxRows(reinterpret_cast<const std::uint8_t*>(view.data) + std::size_t(y) * std::size_t(view.bytes_per_line),
                            0, area.width(), 1, row.data(), 0);
        } else {
            ConvertAnyRows(view, QRect(0, y, area.width(), 1), row.data(), 0, false);
        }
        sink(top + y, row.data());
    }
    return true;
}

// --- Change reports ---------------------------------------------------------------------------

ScreenChanges::ScreenChanges() {
    Display* display = Connection().display();
    if (display == nullptr) return;
    int errorBase = 0;
    if (XDamageQueryExtension(display, &eventBase_, &errorBase) == 0) return;
    int major = 0;
    int minor = 0;
    if (XDamageQueryVersion(display, &major, &minor) == 0) return;
    // One event per drawing request, with its rectangle: no round trip is needed to learn what
    // was drawn, and an event is 32 bytes. Damage on the root window includes its children.
    ErrorWatch watch(display);
    const Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    if (watch.errors(display)) return;
    damage_ = damage;
    // Raw motion of the pointer devices (XInput 2), wherever the pointer is and whoever else
    // listens: it ends a wait at once, so a still screen need not be polled for the pointer.
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error) == 0) return;
    int inputMajor = 2;
    int inputMinor = 0;
    if (XIQueryVersion(display, &inputMajor, &inputMinor) != Success) return;
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) == Success && !watch.errors(display)) {
        inputOpcode_ = opcode;
    }
}

ScreenChanges::~ScreenChanges() {
    if (damage_ == 0) return;
    Display* display = Connection().display();
    if (display == nullptr) return;
    if (inputOpcode_ != 0) {
        unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    }
    XDamageDestroy(display, damage_);
    XSync(display, True);  // and drop the reports still queued
}

void ScreenChanges::wait(int timeoutUs, std::vector<ScreenChange>& changes) {
    if (damage_ == 0) return;
    Display* display = Connection().display();
    if (display == nullptr) return;  // the display has gone
    if (XEventsQueued(display, QueuedAfterFlush) == 0 && timeoutUs > 0) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const timespec timeout{timeoutUs / 1'000'000, long(timeoutUs % 1'000'000) * 1000};
        ppoll(&connection, 1, &timeout, nullptr);
    }
    int queued = XEventsQueued(display, QueuedAfterReading);
    while (queued-- > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // A pointer move has ended the wait; its details are not needed.
        if (event.type != eventBase_ + XDamageNotify) continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (damage.area.width == 0 || damage.area.height == 0) continue;
        // The server's timestamps are milliseconds of the same monotonic clock as UptimeMs.
        changes.push_back({damage.area.x, damage.area.y, damage.area.x + damage.area.width,
                           damage.area.y + damage.area.height, std::int32_t(std::uint32_t(damage.timestamp))});
    }
}
