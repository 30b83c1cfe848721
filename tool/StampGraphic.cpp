/*
 * Loads a picture named for a stamp (a PNG, JPEG, PDF page or SVG drawing), checks it, and turns
 * it into an object that can embed itself into the PDF being stamped. loadStampGraphic reads the
 * file, picks its kind from its first bytes and builds one StampGraphic subclass. Each constructor
 * refuses anything it cannot use through refusePicture, so an object that exists is ready to
 * embed. PNG is decoded to 8-bit samples and written Flate-compressed with an optional soft mask.
 * JPEG is fully decoded once only to find damage, then embedded unchanged. A PDF page becomes a
 * form XObject copied later from its still-open source document, and SVG is first drawn by librsvg
 * into an in-memory one-page PDF and then handled as that PDF's page.
 */
#include "StampGraphic.h"

#include "ContentWrapping.h"
#include "OptionFile.h"
#include "PageFrame.h"
#include "ReaderWarnings.h"
#include "StampOptions.h"
#include "SvgLibrary.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace cpdf {
namespace {

// Names the option and the kind of file in messages, and is passed to readOptionFile when the
// picture is read.
const OptionFileRole kPictureRole{"-add-image", "image file", "image"};

// Declared noreturn, so callers can use it as the last statement of a path that would otherwise
// need a value, as loadStampGraphic does at its end.
[[noreturn]] void refusePicture(const std::string& path, const std::string& reason) {
    refuseOptionFile(path, reason, kPictureRole);
}

QPDFObjectHandle name(const char* text) {
    return QPDFObjectHandle::newName(text);
}

// An image stream of 8-bit samples, compressed.
QPDFObjectHandle newImageStream(QPDF& pdf, const std::string& samples, unsigned width,
                                unsigned height, const char* colourSpace) {
    // The samples are deflated here and the stream gets /FlateDecode with null parameters, so the
    // stored data is already in its filtered form. The samples' length must equal width × height ×
    // the colour space's components, which the callers' decoding ensures.
    QPDFObjectHandle image = pdf.newStream();
    image.replaceStreamData(deflateSized(samples), name("/FlateDecode"),
                            QPDFObjectHandle::newNull());
    QPDFObjectHandle dictionary = image.getDict();
    dictionary.replaceKey("/Type", name("/XObject"));
    dictionary.replaceKey("/Subtype", name("/Image"));
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dictionary.replaceKey("/ColorSpace", name(colourSpace));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return image;
}

void checkImageSize(const std::string& path, unsigned long long width, unsigned long long height) {
    // Zero on either side is refused before the limits are checked.
    if (width == 0 || height == 0) {
        refusePicture(path, "the image has no pixels");
    }
    // Both sides arrive as unsigned long long, so width * height cannot wrap for any 32-bit sides.
    // For example, 20000 × 20000 gives 400000000 pixels, compared whole against kMostImagePixels.
    if (width > kLongestImageSide || height > kLongestImageSide ||
        width * height > kMostImagePixels) {
        refusePicture(path, "the image is " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels, more than " +
                                std::to_string(kMostImagePixels / 1000000) + " million pixels or " +
                                std::to_string(kLongestImageSide) + " a side, which stamps allow");
    }
}

// A stated resolution in pixels an inch; 72 (a pixel a point) where none is usable.
double usableResolution(double perInch) {
    // NaN, infinities, values below 1 and values above 100000 all fall back to 72. For example, 0
    // gives 72 and 299.9994 stays as it is, so a pixel later maps to 72 / perInch points.
    return std::isfinite(perInch) && perInch >= 1 && perInch <= 100000 ? perInch : 72;
}

// ---- PNG: decoded to 8-bit grey or RGB, with its alpha, or its transparent colour, as a soft
// mask.

unsigned long bigEndian32(const unsigned char* p) {
    // Reads a four-byte big-endian number, the byte order PNG uses for chunk lengths and pHYs
    // values.
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}

// The resolution a pHYs chunk states, in pixels an inch, horizontally and vertically.
std::pair<double, double> pngResolution(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Chunks start after the eight-byte signature. Each chunk is a four-byte length, a four-byte
    // type, its data and a four-byte CRC, hence the 12 added to the length.
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const unsigned long length = bigEndian32(data + at);
        // A length reaching past the end of the bytes stops the walk. The test is a subtraction so
        // it cannot overflow, and bytes.size() - at - 12 is not negative because of the loop
        // condition.
        if (length > bytes.size() - at - 12) {
            break;
        }
        const std::string_view type(bytes.data() + at + 4, 4);
        // pHYs data holds x pixels per unit at at+8, y at at+12, then a unit byte at at+16, where
        // 1 means metres; any other unit states only an aspect ratio and is ignored. For example,
        // 11811 per metre gives 11811 × 0.0254 ≈ 300 pixels an inch.
        if (type == "pHYs" && length >= 9 && data[at + 16] == 1) {
            constexpr double kInchesPerMetre = 0.0254;
            return {usableResolution(bigEndian32(data + at + 8) * kInchesPerMetre),
                    usableResolution(bigEndian32(data + at + 12) * kInchesPerMetre)};
        }
        // pHYs comes before the image data, so the search ends at the first IDAT, or at IEND.
        if (type == "IDAT" || type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    // No usable pHYs means a pixel a point on both axes.
    return {72, 72};
}

class PngImage : public StampGraphic {
public:
    PngImage(const std::string& path, const std::string& bytes) {
        png_image image{};
        // The simplified libpng API needs the version set before begin_read.
        image.version = PNG_IMAGE_VERSION;
        // Frees libpng's state on every exit, including when refusePicture throws.
        struct Freer {
            png_image* image;
            ~Freer() { png_image_free(image); }
        } freer{&image};
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            refusePicture(path,
                          std::string("cannot be read as a PNG image (") + image.message + ")");
        }
        checkImageSize(path, image.width, image.height);
        const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
        const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        // Asking for an 8-bit format of the same colour and alpha makes libpng convert any bit
        // depth or palette to it. For example, a 16-bit grey file with alpha comes back as GA, two
        // bytes a pixel.
        image.format = colour ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB)
                              : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
        // PNG_IMAGE_SIZE uses the format just set, so the buffer fits the converted pixels. The
        // row stride 0 passed below asks for rows packed without padding.
        std::string pixels(PNG_IMAGE_SIZE(image), '\0');
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            refusePicture(path,
                          std::string("cannot be read as a PNG image (") + image.message + ")");
        }
        pixelsWide_ = image.width;
        pixelsHigh_ = image.height;
        // Grey files, with or without alpha, have one component here, so splitAlpha sees a stride
        // of 2 for GA and 4 for RGBA.
        components_ = colour ? 3 : 1;
        splitAlpha(pixels, alpha);
        const auto [across, down] = pngResolution(bytes);
        // The size is in points. For example, 600 pixels at 300 pixels an inch gives 600 × 72 /
        // 300 = 144 points.
        width_ = pixelsWide_ * 72.0 / across;
        height_ = pixelsHigh_ * 72.0 / down;
    }

    // True only when splitAlpha kept an alpha channel, that is, when some pixel is less than fully
    // opaque.
    bool hasTransparency() const override { return !alpha_.empty(); }
    // A soft mask (/SMask) needs PDF 1.4. The empty string asks for no particular version.
    std::string neededVersion() const override { return alpha_.empty() ? "" : "1.4"; }

    QPDFObjectHandle embed(QPDF& pdf) override {
        // Writes the colour samples as the image and, where alpha was kept, a second grey image of
        // the same size as its /SMask.
        QPDFObjectHandle image = newImageStream(pdf, samples_, pixelsWide_, pixelsHigh_,
                                                components_ == 3 ? "/DeviceRGB" : "/DeviceGray");
        if (!alpha_.empty()) {
            image.getDict().replaceKey(
                "/SMask", newImageStream(pdf, alpha_, pixelsWide_, pixelsHigh_, "/DeviceGray"));
        }
        return image;
    }

    // Scales the image's unit square to its size in points.
    Matrix toNaturalBox() const override { return {width_, 0, 0, height_, 0, 0}; }

private:
    // The colour samples apart from the alpha samples; an alpha channel that is opaque
    // everywhere is left out.
    void splitAlpha(const std::string& pixels, bool alpha) {
        // Without alpha, the decoded buffer already holds only colour samples and is used whole.
        if (!alpha) {
            samples_ = pixels;
            return;
        }
        const std::size_t count = static_cast<std::size_t>(pixelsWide_) * pixelsHigh_;
        // Each pixel is its colour components followed by one alpha byte.
        const std::size_t stride = static_cast<std::size_t>(components_) + 1;
        samples_.resize(count * static_cast<std::size_t>(components_));
        alpha_.resize(count);
        bool opaque = true;
        for (std::size_t i = 0; i < count; ++i) {
            const char* pixel = pixels.data() + i * stride;
            std::memcpy(samples_.data() + i * static_cast<std::size_t>(components_), pixel,
                        static_cast<std::size_t>(components_));
            alpha_[i] = pixel[components_];
            // Compared as unsigned char because char may be signed, in which case 255 would read
            // as -1.
            opaque = opaque && static_cast<unsigned char>(alpha_[i]) == 255;
        }
        // Dropping a fully opaque mask keeps the image free of transparency and of the PDF 1.4
        // requirement.
        if (opaque) {
            alpha_.clear();
        }
    }

    unsigned pixelsWide_ = 0;
    unsigned pixelsHigh_ = 0;
    int components_ = 3;
    // Colour samples, components_ bytes a pixel.
    std::string samples_;
    // One byte a pixel, or empty for no transparency.
    std::string alpha_;
};

// ---- JPEG: checked by decoding it, then embedded as it is (DCTDecode).

struct JpegFacts {
    unsigned width = 0;
    unsigned height = 0;
    int components = 0;
    // Filled by inspectJpeg. When false, JpegImage refuses the file, naming its component count.
    bool supported = false; // grey, RGB (or YCbCr) or CMYK (or YCCK)
    // Set from libjpeg's Adobe segment flag. With four components it makes embed add an inverting
    // /Decode.
    bool adobe = false;
    // Pixels an inch from a JFIF density, and 72 where none is stated or usable.
    double resolutionX = 72;
    double resolutionY = 72;
};

// libjpeg reports errors through these callbacks; an error jumps back out of the decoder.
struct JpegErrors {
    // Must stay the first member: libjpeg holds only a pointer to it, and the callbacks cast that
    // pointer back to the whole JpegErrors.
    jpeg_error_mgr manager{};
    // Filled by setjmp in inspectJpeg before any libjpeg call that can fail.
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    // Set by the first damage warning, so later warnings keep that first message.
    bool damaged = false;
};

void onJpegError(j_common_ptr info) {
    // Replaces libjpeg's default error_exit, which would end the process, with a jump back into
    // inspectJpeg after keeping the formatted message.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings about damaged data (a file cut short, data lost) count as errors; bytes between
// segments, which many cameras leave, do not.
void onJpegMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // In libjpeg a negative level is a warning. Positive levels are trace messages and are ignored
    // here.
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA && !errors->damaged) {
        (*info->err->format_message)(info, errors->message);
        errors->damaged = true;
    }
}

// Reads the header and decodes every scan, at an eighth of the size (enough to find damage
// anywhere in the data). False where libjpeg finds an error or damage; errors.message says
// which. No object with a destructor lives here: an error jumps out of libjpeg to setjmp.
bool inspectJpeg(const std::string& bytes, JpegFacts& facts, JpegErrors& errors) {
    jpeg_decompress_struct info{};
    // The error manager is attached before jpeg_create_decompress, as libjpeg requires, so even
    // creation reports through these callbacks.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = onJpegMessage;
    // setjmp returns nonzero only when onJpegError jumps back. The decompressor is then destroyed
    // and the caller reports errors.message.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The size is narrowed to unsigned long, the type jpeg_mem_src takes.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    facts.width = info.image_width;
    facts.height = info.image_height;
    facts.components = info.num_components;
    facts.adobe = info.saw_Adobe_marker;
    // JFIF density unit 1 is dots an inch and unit 2 dots a centimetre, so 118 a centimetre gives
    // 118 × 2.54 = 299.72. Unit 0 states only an aspect ratio and keeps 72.
    if (info.saw_JFIF_marker && (info.density_unit == 1 || info.density_unit == 2)) {
        const double perUnit = info.density_unit == 1 ? 1 : 2.54;
        facts.resolutionX = usableResolution(info.X_density * perUnit);
        facts.resolutionY = usableResolution(info.Y_density * perUnit);
    }
    // YCbCr and YCCK are stored forms of RGB and CMYK, and count with them at three and four
    // components.
    facts.supported = (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1) ||
                      ((info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) &&
                       info.num_components == 3) ||
                      ((info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) &&
                       info.num_components == 4);
    // Out-of-range or unsupported images are not decoded at all. Returning true hands back the
    // facts so the caller's checks refuse the file with a specific message.
    if (!facts.supported || facts.width == 0 || facts.height == 0 ||
        facts.width > kLongestImageSide || facts.height > kLongestImageSide ||
        static_cast<unsigned long long>(facts.width) * facts.height > kMostImagePixels) {
        jpeg_destroy_decompress(&info);
        return true; // the caller refuses it with the facts
    }
    // Decoding at 1/8 scale with the fast integer DCT still reads all the coded data, so damage
    // anywhere is found while the output stays small. For example, 4000 × 3000 decodes to 500 ×
    // 375.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    // One output row, allocated from libjpeg's image pool, which libjpeg releases with the
    // decompressor, so nothing here needs freeing after a jump.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // A decode that ran to the end can still have raised a damage warning, which makes the file
    // unreadable too.
    return !errors.damaged;
}

class JpegImage : public StampGraphic {
public:
    JpegImage(const std::string& path, std::shared_ptr<const std::string> bytes)
        : bytes_(std::move(bytes)) {
        JpegErrors errors;
        // Decoding comes first, so a damaged file is reported as unreadable before any complaint
        // about its size or colour space.
        if (!inspectJpeg(*bytes_, facts_, errors)) {
            refusePicture(path,
                          std::string("cannot be read as a JPEG image (") + errors.message + ")");
        }
        checkImageSize(path, facts_.width, facts_.height);
        if (!facts_.supported) {
            refusePicture(path, "the JPEG image has " + std::to_string(facts_.components) +
                                    " colour components in a colour space other than grey, "
                                    "RGB and CMYK");
        }
        // For example, 3000 pixels at 300 an inch is 3000 × 72 / 300 = 720 points.
        width_ = facts_.width * 72.0 / facts_.resolutionX;
        height_ = facts_.height * 72.0 / facts_.resolutionY;
    }

    QPDFObjectHandle embed(QPDF& pdf) override {
        // The file's own bytes become the stream under /DCTDecode, with no recompression. The
        // dictionary repeats size and colour space from the header facts.
        QPDFObjectHandle image = pdf.newStream();
        image.replaceStreamData(*bytes_, name("/DCTDecode"), QPDFObjectHandle::newNull());
        QPDFObjectHandle dictionary = image.getDict();
        dictionary.replaceKey("/Type", name("/XObject"));
        dictionary.replaceKey("/Subtype", name("/Image"));
        dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(facts_.width));
        dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(facts_.height));
        dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        // Only 1, 3 or 4 components reach here, since supported requires one of them.
        const char* space = facts_.components == 1   ? "/DeviceGray"
                            : facts_.components == 3 ? "/DeviceRGB"
                                                     : "/DeviceCMYK";
        dictionary.replaceKey("/ColorSpace", name(space));
        if (facts_.components == 4 && facts_.adobe) {
            // CMYK files written by Adobe's programs (those with an Adobe segment) hold their
            // values inverted.
            dictionary.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
        }
        return image;
    }

    Matrix toNaturalBox() const override { return {width_, 0, 0, height_, 0, 0}; }

private:
    std::shared_ptr<const std::string> bytes_;
    JpegFacts facts_;
};

// ---- A page of a PDF file, as a form XObject with its resources.

Matrix inverse(const Matrix& m) {
    // Inverts an affine matrix: r is the inverse of the 2×2 part, and the new translation is -(e,
    // f) carried through r. For example, {0 1 -1 0 612 0} has det 1 and inverts to {0 -1 1 0 0
    // 612}.
    const double det = m.a * m.d - m.b * m.c;
    const Matrix r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    return {r.a, r.b, r.c, r.d, -(m.e * r.a + m.f * r.c), -(m.e * r.b + m.f * r.d)};
}

QPDFObjectHandle matrixArray(const Matrix& m) {
    // Six reals rounded to six decimal places, in PDF's a b c d e f order.
    return QPDFObjectHandle::newArray(
        {QPDFObjectHandle::newReal(m.a, 6), QPDFObjectHandle::newReal(m.b, 6),
         QPDFObjectHandle::newReal(m.c, 6), QPDFObjectHandle::newReal(m.d, 6),
         QPDFObjectHandle::newReal(m.e, 6), QPDFObjectHandle::newReal(m.f, 6)});
}

// Holds one page of a PDF file as a form XObject inside its own open QPDF document. embed copies
// that form, with what it refers to, into the target document.
class PdfPage : public StampGraphic {
public:
    // path names the file in messages (for an SVG drawing, the SVG file).
    PdfPage(const std::string& path, std::shared_ptr<const std::string> bytes, long long number)
        : bytes_(std::move(bytes)), source_(std::make_unique<QPDF>()) {
        ReaderWarnings::silence(*source_);
        try {
            // qpdf reads from this buffer rather than a copy. This is why bytes_ is kept and
            // declared before source_, so it is destroyed after source_.
            source_->processMemoryFile(path.c_str(), bytes_->data(), bytes_->size());
            std::vector<QPDFPageObjectHelper> pages =
                QPDFPageDocumentHelper(*source_).getAllPages();
            // Page numbers count from 1. For example, number 3 in a two-page file is refused with
            // "has 2 pages, no page 3".
            if (number < 1 || static_cast<std::size_t>(number) > pages.size()) {
                refusePicture(path, "has " + std::to_string(pages.size()) +
                                        (pages.size() == 1 ? " page" : " pages") + ", no page " +
                                        std::to_string(number) + " (-stamp-page)");
            }
            QPDFPageObjectHelper& page = pages[static_cast<std::size_t>(number - 1)];
            const PageFrame frame = readPageFrame(page);
            if (frame.visibleWidth() > kLargestDrawingSide ||
                frame.visibleHeight() > kLargestDrawingSide) {
                refusePicture(path, "page " + std::to_string(number) +
                                        " is larger than 100000 points a side");
            }
            std::vector<QPDFObjectHandle> streams = contentStreams(page);
            unsigned long long budget = SaveDepthScanner::kPageBudget;
            // The page's content is wrapped as a self-contained form within the page budget. No
            // value means it could not be read or was too large.
            std::optional<QPDFObjectHandle> form = isolatedContent(
                *source_, page, streams, page.getAttribute("/Resources", false), budget);
            if (!form) {
                refusePicture(path, "the content of page " + std::to_string(number) +
                                        " cannot be read, or is larger than 32 MB");
            }
            // The form shows the page's visible area, upright as a viewer shows it, with its
            // lower left corner at the origin, in points.
            QPDFObjectHandle dictionary = form->getDict();
            const Box& box = frame.box;
            // The /BBox is the frame's box, which limits the form to the page's visible area.
            dictionary.replaceKey(
                "/BBox", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(box.llx, 4),
                                                     QPDFObjectHandle::newReal(box.lly, 4),
                                                     QPDFObjectHandle::newReal(box.urx, 4),
                                                     QPDFObjectHandle::newReal(box.ury, 4)}));
            // frame.viewToUser maps view coordinates to the page's user space, so its inverse as
            // /Matrix carries the page's own coordinates into the upright view.
            dictionary.replaceKey("/Matrix", matrixArray(inverse(frame.viewToUser())));
            // The page's transparency group dictionary is carried over, so the content blends
            // inside the form as it did on the page.
            QPDFObjectHandle group = page.getObjectHandle().getKey("/Group");
            if (group.isDictionary()) {
                dictionary.replaceKey("/Group", group);
            }
            form_ = *form;
            width_ = frame.visibleWidth();
            height_ = frame.visibleHeight();
            // neededVersion reports this, so the stamped document declares at least the source's
            // version.
            version_ = source_->getPDFVersion();
        } catch (const Failure&) {
            throw;
        } catch (const QPDFExc& e) {
            // An encrypted file that cannot be opened without a password gets its own message.
            if (e.getErrorCode() == qpdf_e_password) {
                refusePicture(path, "the PDF file needs a password to open");
            }
            refusePicture(path, "cannot be read as a PDF file (" + e.getMessageDetail() + ")");
        } catch (const std::bad_alloc&) {
            // Running out of memory is not reported as an unreadable file.
            throw;
        } catch (const std::exception& e) {
            refusePicture(path, std::string("cannot be read as a PDF file (") + e.what() + ")");
        }
    }

    std::string neededVersion() const override { return version_; }

    // The source document stays open: the copy's streams are read from it when written.
    QPDFObjectHandle embed(QPDF& pdf) override { return pdf.copyForeignObject(form_); }

    // The form's /BBox and /Matrix already place it upright in points at the origin.
    Matrix toNaturalBox() const override { return {}; }

private:
    std::shared_ptr<const std::string> bytes_;
    std::unique_ptr<QPDF> source_;
    QPDFObjectHandle form_;
    std::string version_;
};

// ---- SVG: drawn by librsvg into a one-page PDF in memory (vector, text as text), which is
// then stamped as a PDF page.

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    // Cairo's write callback. closure is the std::string the PDF is collected in, appended in the
    // order cairo writes it.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string errorText(const SvgFunctions& svg, GError* error) {
    // The message is taken before the GError is freed, and a null error or message still gives
    // text.
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) {
        svg.errorFree(error);
    }
    return text;
}

// The drawing's size in CSS pixels.
std::pair<double, double> svgSize(const std::string& path, const SvgFunctions& svg,
                                  RsvgHandle* handle) {
    double width = 0, height = 0;
    // Where librsvg cannot give the size in pixels (for example, width and height given as
    // percentages), the viewBox's width and height are used as CSS pixels.
    if (!svg.intrinsicSizeInPixels(handle, &width, &height)) {
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        svg.intrinsicDimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (!hasViewBox) {
            refusePicture(path, "the SVG drawing states no size (neither width and height nor "
                                "a viewBox)");
        }
        width = viewBox.width;
        height = viewBox.height;
    }
    return {width, height};
}

std::shared_ptr<const std::string> drawSvgAsPdf(const std::string& path, const std::string& text) {
    // References are refused before any drawing library is looked up or any handle is made.
    if (auto reference = outsideReference(text)) {
        refusePicture(path, "the SVG drawing refers to \"" + *reference +
                                "\" outside itself; stamps draw only self-contained SVG "
                                "(pictures inside it as data: addresses)");
    }
    std::string missingLibrary;
    const SvgFunctions* found = svgFunctions(missingLibrary);
    // A null result means the drawing functions are not available, and missingLibrary then says
    // what is lacking.
    if (!found) {
        refusePicture(path, "cannot be drawn: " + missingLibrary);
    }
    const SvgFunctions& svg = *found;
    // Made from memory without a base address, librsvg loads nothing from outside either.
    GError* error = nullptr;
    RsvgHandle* handle =
        svg.newHandleFromData(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (!handle) {
        refusePicture(path, "cannot be read as an SVG drawing (" + errorText(svg, error) + ")");
    }
    // Releases the handle on every exit, including each refusal below.
    struct Unref {
        const SvgFunctions& svg;
        RsvgHandle* handle;
        ~Unref() { svg.objectUnref(handle); }
    } unref{svg, handle};
    constexpr double kCssPixelsPerInch = 96;
    // 96 per inch is the CSS pixel, so absolute units such as inches, millimetres and points
    // resolve consistently to pixels.
    svg.setDpi(handle, kCssPixelsPerInch);
    const auto [width, height] = svgSize(path, svg, handle);
    constexpr double kPointsPerPixel = 72 / kCssPixelsPerInch;
    // Written as a negated test so that NaN sizes are refused too.
    if (!(width > 0 && height > 0)) {
        refusePicture(path, "the SVG drawing has no area");
    }
    // For example, an 800 × 600 pixel drawing becomes 800 × 0.75 = 600 by 450 points.
    if (width * kPointsPerPixel > kLargestDrawingSide ||
        height * kPointsPerPixel > kLargestDrawingSide) {
        refusePicture(path, "the SVG drawing is larger than 100000 points a side");
    }
    auto pdf = std::make_shared<std::string>();
    // The page is made in points and the context is scaled by 0.75, so librsvg draws in CSS pixels
    // and the viewport below is given in pixels.
    cairo_surface_t* surface = svg.pdfSurfaceForStream(
        appendToString, pdf.get(), width * kPointsPerPixel, height * kPointsPerPixel);
    cairo_t* cairo = svg.createContext(surface);
    svg.scale(cairo, kPointsPerPixel, kPointsPerPixel);
    const RsvgRectangle viewport{0, 0, width, height};
    const bool drawn = svg.renderDocument(handle, cairo, &viewport, &error);
    // The context goes before the surface is finished, and finishing writes the rest of the PDF
    // through appendToString. The status is read before the surface is destroyed.
    svg.destroyContext(cairo);
    svg.finishSurface(surface);
    const cairo_status_t status = svg.surfaceStatus(surface);
    svg.destroySurface(surface);
    // Cleanup comes first, so a failed draw still releases cairo. Render errors are reported ahead
    // of cairo's own status.
    if (!drawn) {
        refusePicture(path, "the SVG drawing cannot be drawn (" + errorText(svg, error) + ")");
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        refusePicture(path, std::string("the SVG drawing cannot be drawn (") +
                                svg.statusText(status) + ")");
    }
    return pdf;
}

enum class PictureKind { Png, Jpeg, Pdf, Svg, Unknown };

PictureKind kindOf(const std::string& bytes) {
    // The tests run from the most exact signature to the loosest, so bytes matching an earlier
    // test never reach a later one.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
        return PictureKind::Png;
    }
    if (bytes.starts_with("\xff\xd8\xff")) {
        return PictureKind::Jpeg;
    }
    // Readers accept a PDF header within the first kilobyte.
    if (bytes.substr(0, 1024).find("%PDF-") != std::string::npos) {
        return PictureKind::Pdf;
    }
    // An SVG is recognised only by "<svg" within the first 4096 bytes, and only after the PDF
    // test, so a PDF header found first wins.
    if (bytes.substr(0, 4096).find("<svg") != std::string::npos) {
        return PictureKind::Svg;
    }
    return PictureKind::Unknown;
}

// The value after `at` in `text`: blanks, an optional quote, up to the closing quote (or the
// end of the token).
std::string valueAfter(std::string_view text, std::size_t at, char end) {
    // at indexes the original text while callers search a lower-cased copy of the same length, so
    // positions agree. Leading blanks are skipped.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    // A quote makes that quote the end. For example, href = 'a.svg' gives a.svg, while an unquoted
    // href=a.svg ends at the next blank or >.
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        end = text[at++];
    }
    std::size_t stop = at;
    // The scan also stops at >, so a value never runs past its tag. For example, url( #a ) gives
    // #a once trailing blanks are dropped.
    while (stop < text.size() && text[stop] != end && text[stop] != '>' &&
           !(end == ')' && text[stop] == ')')) {
        ++stop;
    }
    std::string value(text.substr(at, stop - at));
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
        value.pop_back();
    }
    return value;
}

bool isInside(std::string_view value) {
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Empty values, fragments starting with # and data: addresses, in any case, count as inside.
    // For example, "DATA:image/png;..." is inside.
    return lower.empty() || lower.starts_with("#") || lower.starts_with("data:");
}

} // namespace

// Case-folds the text and scans it for href=, url(, entity declarations, @import and xinclude. It
// returns the first outside value found, or a phrase naming the construct, and nullopt where none
// is found. Matching is textual, so these words count wherever they appear in the text.
std::optional<std::string> outsideReference(std::string_view svg) {
    std::string lower(svg);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t at = lower.find("href"); at != std::string::npos;
         at = lower.find("href", at + 4)) {
        std::size_t i = at + 4;
        while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) {
            ++i;
        }
        if (i < lower.size() && lower[i] == '=') {
            // The index comes from lower but is read in svg, which works because tolower keeps the
            // length. The blank as end makes an unquoted value stop at the next space.
            std::string value = valueAfter(svg, i + 1, ' ');
            if (!isInside(value)) {
                return value;
            }
        }
    }
    for (std::size_t at = lower.find("url("); at != std::string::npos;
         at = lower.find("url(", at + 4)) {
        // For example, fill="url(#g)" is inside, while url(pic.png) returns pic.png.
        std::string value = valueAfter(svg, at + 4, ')');
        if (!isInside(value)) {
            return value;
        }
    }
    for (std::string_view marker : {"<!entity", "@import", "xinclude"}) {
        const std::size_t at = lower.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        // @import and xinclude are refused wherever they occur. An entity is refused only when it
        // names SYSTEM or PUBLIC, so <!ENTITY x "y"> passes.
        if (marker != "<!entity") {
            return std::string(marker);
        }
        const std::size_t close = lower.find('>', at);
        const std::string_view entity =
            std::string_view(lower).substr(at, close == std::string::npos ? close : close - at);
        if (entity.find("system") != std::string_view::npos ||
            entity.find("public") != std::string_view::npos) {
            return "an external entity";
        }
    }
    return std::nullopt;
}

std::shared_ptr<StampGraphic> loadStampGraphic(const std::string& path,
                                               std::optional<long long> page) {
    // Read with kLargestPictureFile as its limit. The bytes are shared with the JPEG and PDF
    // objects, which keep them.
    std::shared_ptr<const std::string> bytes =
        readOptionFile(path, kLargestPictureFile, kPictureRole);
    const PictureKind kind = kindOf(*bytes);
    // -stamp-page is refused for every other kind, SVG included, even though an SVG ends up as a
    // PDF page.
    if (page && kind != PictureKind::Pdf) {
        refusePicture(path, "-stamp-page chooses a page of a PDF file; this is not one");
    }
    switch (kind) {
    case PictureKind::Png:
        return std::make_shared<PngImage>(path, *bytes);
    case PictureKind::Jpeg:
        return std::make_shared<JpegImage>(path, bytes);
    case PictureKind::Pdf:
        // Without -stamp-page, the first page is stamped.
        return std::make_shared<PdfPage>(path, bytes, page.value_or(1));
    case PictureKind::Svg:
        // The SVG becomes a one-page PDF drawn in memory, so its page is 1, and path still names
        // the SVG file in messages.
        return std::make_shared<PdfPage>(path, drawSvgAsPdf(path, *bytes), 1);
    case PictureKind::Unknown:
        break;
    }
    // Reached only for Unknown. refusePicture does not return, so no value is needed here.
    refusePicture(path, "is not a PNG, JPEG, SVG or PDF file");
}

} // namespace cpdf
