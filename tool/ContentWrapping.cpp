#include "ContentWrapping.h"

#include "StampMarking.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace cpdf {
namespace {

std::string hexString(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result = "<";
    for (unsigned char c : bytes) {
        result += kDigits[c >> 4];
        result += kDigits[c & 15];
    }
    return result + ">";
}

// A line in a standard font as Tj operators, its marked codes inside an /ActualText span.
std::string shownCodes(const EncodedLine& line) {
    if (line.markedTo <= line.markedFrom) {
        return hexString(line.codes) + " Tj\n";
    }
    std::string s;
    if (line.markedFrom > 0) {
        s += hexString(line.codes.substr(0, line.markedFrom)) + " Tj\n";
    }
    s += "/Span <</ActualText " + utf16TextString(line.markedText) + ">> BDC\n" +
         hexString(line.codes.substr(line.markedFrom, line.markedTo - line.markedFrom)) +
         " Tj\nEMC\n";
    if (line.markedTo < line.codes.size()) {
        s += hexString(line.codes.substr(line.markedTo)) + " Tj\n";
    }
    return s;
}

std::string colourOperator(const std::vector<double>& colour) {
    std::string result;
    for (double c : colour) {
        result += formatNumber(c) + " ";
    }
    switch (colour.size()) {
    case 1:
        return result + "g";
    case 4:
        return result + "k";
    default:
        return result + "rg";
    }
}

// Whether decoding this stream would need a row buffer beyond any content stream's: a
// predictor's row is as long as /Columns times /Colors times /BitsPerComponent says.
bool needsHugeRows(QPDFObjectHandle stream) {
    constexpr double kLongestRow = 1 << 20;
    QPDFObjectHandle parameters = stream.getDict().getKey("/DecodeParms");
    std::vector<QPDFObjectHandle> list;
    if (parameters.isArray()) {
        list = parameters.getArrayAsVector();
    } else {
        list.push_back(parameters);
    }
    for (QPDFObjectHandle& p : list) {
        if (!p.isDictionary()) {
            continue;
        }
        double columns = 1, colours = 1, bits = 8;
        p.getKey("/Columns").getValueAsNumber(columns);
        p.getKey("/Colors").getValueAsNumber(colours);
        p.getKey("/BitsPerComponent").getValueAsNumber(bits);
        if (!(std::fabs(columns) * std::fabs(colours) * std::fabs(bits) / 8 <= kLongestRow)) {
            return true;
        }
    }
    return false;
}

// Whether the stream is compressed with /FlateDecode alone, without a predictor: nearly every
// content stream, and the one kind the scanner inflates itself.
bool isPlainFlate(QPDFObjectHandle stream) {
    QPDFObjectHandle dictionary = stream.getDict();
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) {
        filter = filter.getArrayItem(0);
    }
    QPDFObjectHandle parameters = dictionary.getKey("/DecodeParms");
    if (parameters.isArray() && parameters.getArrayNItems() == 1) {
        parameters = parameters.getArrayItem(0);
    }
    return filter.isNameAndEquals("/FlateDecode") &&
           (parameters.isNull() || (parameters.isDictionary() && parameters.getKeys().empty()));
}

} // namespace

// Compresses with a window and hash table sized to the content: zlib's defaults set up and
// clear a few hundred kilobytes for every stream, which for a stamp of a hundred bytes costs
// far more than compressing it.
std::string deflateSized(const std::string& content, int level) {
    int windowBits = 9;
    while (windowBits < 15 && (std::size_t{1} << windowBits) < content.size() + 262) {
        ++windowBits;
    }
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, windowBits, std::clamp(windowBits - 7, 1, 8),
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    std::string compressed(deflateBound(&z, static_cast<uLong>(content.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_out = static_cast<uInt>(compressed.size());
    const int status = deflate(&z, Z_FINISH);
    compressed.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("the stamp's content cannot be compressed");
    }
    return compressed;
}

// One inflater for the whole document, reset for each stream: setting one up per stream (its
// state, its window, an output buffer) cost more than inflating a small page's content.
// It reads raw deflate data after skipping the two-byte zlib header itself, so the checksum at
// the end, which counting does not need, is never computed.
class SaveDepthScanner::Inflater {
public:
    Inflater() {
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream& start() {
        inflateReset(&z_);
        return z_;
    }

private:
    z_stream z_{};
};

namespace {

// Inflates one zlib stream into the next pipeline the way qpdf's reader does: data after the
// end of the compressed stream is ignored, and so is data that stops early (what came before
// counts); anything else that is not valid compressed data is an error.
class FlateToNext : public Pipeline {
public:
    FlateToNext(z_stream& z, Pipeline* next) : Pipeline("content inflater", next), z_(z) {}

    void write(unsigned char const* data, size_t len) override {
        while (headerBytes_ < 2 && len > 0) {
            header_[headerBytes_++] = *data++;
            --len;
            if (headerBytes_ == 2) {
                checkHeader();
            }
        }
        z_.next_in = const_cast<unsigned char*>(data);
        z_.avail_in = static_cast<uInt>(len);
        while (!ended_ && z_.avail_in > 0) {
            inflateSome();
        }
    }

    void finish() override {
        if (headerBytes_ < 2) {
            throw std::runtime_error("compressed content without a header");
        }
        z_.next_in = nullptr;
        z_.avail_in = 0;
        while (!ended_ && inflateSome()) {
        }
        getNext()->finish();
    }

private:
    void checkHeader() {
        const unsigned method = header_[0], flags = header_[1];
        if ((method & 0x0f) != Z_DEFLATED || (method >> 4) > 7 || (method << 8 | flags) % 31 != 0 ||
            (flags & 0x20) != 0) {
            throw std::runtime_error("compressed content with a wrong header");
        }
    }

    // One call of inflate; whether it gave output.
    bool inflateSome() {
        z_.next_out = out_;
        z_.avail_out = sizeof out_;
        const int status = inflate(&z_, Z_NO_FLUSH);
        const std::size_t produced = sizeof out_ - z_.avail_out;
        if (produced > 0) {
            getNext()->write(out_, produced);
        }
        if (status == Z_STREAM_END) {
            ended_ = true;
        } else if (status == Z_BUF_ERROR) {
            return false; // nothing more to do with the input given
        } else if (status != Z_OK) {
            throw std::runtime_error("corrupt compressed content");
        }
        return produced > 0;
    }

    z_stream& z_;
    unsigned char header_[2] = {};
    int headerBytes_ = 0;
    bool ended_ = false;
    unsigned char out_[16384];
};

} // namespace

std::vector<QPDFObjectHandle> contentStreams(QPDFPageObjectHelper& page) {
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isStream()) {
        streams.push_back(contents);
    } else if (contents.isArray()) {
        for (QPDFObjectHandle& item : contents.getArrayAsVector()) {
            if (item.isStream()) {
                streams.push_back(item);
            }
        }
    }
    return streams;
}

QPDFObjectHandle newContentStream(QPDF& pdf, const std::string& content) {
    const std::string compressed = deflateSized(content);
    if (compressed.size() >= content.size()) {
        return pdf.newStream(content);
    }
    QPDFObjectHandle stream = pdf.newStream();
    stream.replaceStreamData(compressed, QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
    return stream;
}

namespace {

// Collects decoded content up to a bound.
class BoundedBuffer : public Pipeline {
public:
    explicit BoundedBuffer(unsigned long long limit)
        : Pipeline("isolated content", nullptr), limit_(limit) {}

    void write(unsigned char const* data, size_t len) override {
        if (len > limit_ - std::min<unsigned long long>(limit_, bytes.size())) {
            throw SaveDepthCounter::ContentTooLong();
        }
        bytes.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}

    std::string bytes;

private:
    unsigned long long limit_;
};

} // namespace

std::optional<QPDFObjectHandle> isolatedContent(QPDF& pdf, QPDFPageObjectHelper& page,
                                                std::vector<QPDFObjectHandle>& streams,
                                                QPDFObjectHandle resources,
                                                unsigned long long& budget) {
    BoundedBuffer joined(budget);
    try {
        for (QPDFObjectHandle& stream : streams) {
            if (needsHugeRows(stream) ||
                !stream.pipeStreamData(&joined, nullptr, 0, qpdf_dl_specialized, true)) {
                joined.bytes.clear();
                break;
            }
            // Viewers read the streams as one: a token ends where a stream ends.
            joined.write(reinterpret_cast<const unsigned char*>("\n"), 1);
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        joined.bytes.clear();
    }
    QPDF* owner = page.getObjectHandle().getOwningQPDF();
    if (owner && owner->anyWarnings()) {
        owner->getWarnings(); // decoding damage: the page's own streams stay as they are
    }
    budget -= std::min<unsigned long long>(budget, joined.bytes.size());
    if (joined.bytes.empty()) {
        return std::nullopt;
    }
    QPDFObjectHandle form = newContentStream(pdf, joined.bytes);
    QPDFObjectHandle dictionary = form.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    QPDFObjectHandle box = page.getAttribute("/MediaBox", false);
    bool usable = box.isArray() && box.getArrayNItems() == 4;
    for (int i = 0; usable && i < 4; ++i) {
        usable = box.getArrayItem(i).isNumber();
    }
    // Content outside the media box never shows; without a usable box, nothing is cut.
    dictionary.replaceKey("/BBox", usable ? box.shallowCopy()
                                          : QPDFObjectHandle::parse(
                                                "[-1000000000 -1000000000 1000000000 1000000000]"));
    if (resources.isDictionary()) {
        dictionary.replaceKey("/Resources",
                              resources.isIndirect() ? resources : resources.shallowCopy());
    }
    return form;
}

SaveDepthScanner::SaveDepthScanner(QPDF& pdf) : pdf_(pdf) {}

SaveDepthScanner::~SaveDepthScanner() = default;

Wrapping SaveDepthScanner::wrappingFor(std::vector<QPDFObjectHandle>& streams) {
    SaveDepth depth;
    unsigned long long pageBudget = kPageBudget;
    for (QPDFObjectHandle& stream : streams) {
        std::optional<SaveDepth> part = scan(stream, pageBudget);
        if (!part) {
            return {};
        }
        depth = depth.then(*part);
    }
    if (depth.endsOpen) {
        return {0, 0, "it ends inside a string, array, dictionary or inline image"};
    }
    if (depth.isBroken()) {
        return {0, 0, "an operator lacks operands"};
    }
    const long long saves = 1 - depth.lowest, closings = depth.final - depth.lowest + 1;
    if (saves > kDeepestWrapping) {
        return {0, 0, "it restores far more graphics states than it saves"};
    }
    if (closings > kDeepestWrapping) {
        return {0, 0, "it leaves far more graphics states saved than it restores"};
    }
    return {saves, closings, {}};
}

std::optional<SaveDepth> SaveDepthScanner::scan(QPDFObjectHandle& stream,
                                                unsigned long long& pageBudget) {
    if (!stream.isStream()) {
        return std::nullopt;
    }
    const QPDFObjGen id = stream.getObjGen();
    auto cached = scanned_.find(id);
    if (cached != scanned_.end()) {
        return cached->second;
    }
    std::optional<SaveDepth> result;
    const unsigned long long budget = std::min(pageBudget, documentBudget_);
    if (budget > 0 && !needsHugeRows(stream)) {
        SaveDepthCounter counter(budget);
        try {
            bool decoded = false;
            // Lossless filters only. Warnings, also those of a decoder stopped at the
            // bound, are dropped below: the writer copies the raw stream anyway.
            if (isPlainFlate(stream)) {
                if (!inflater_) {
                    inflater_ = std::make_unique<Inflater>();
                }
                FlateToNext inflate(inflater_->start(), &counter);
                decoded = stream.pipeStreamData(&inflate, nullptr, 0, qpdf_dl_none, true);
            } else {
                decoded = stream.pipeStreamData(&counter, &decoded, 0, qpdf_dl_specialized, true) &&
                          decoded;
            }
            if (decoded) {
                result = counter.result();
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            result = std::nullopt;
        }
        if (pdf_.anyWarnings()) {
            pdf_.getWarnings();
        }
        const unsigned long long used = std::min(counter.bytesReceived(), budget);
        pageBudget -= std::min(pageBudget, used);
        documentBudget_ -= std::min(documentBudget_, used);
    }
    if (id.isIndirect()) {
        scanned_.emplace(id, result);
    }
    return result;
}

std::string stampContent(long long closings, const std::vector<StampDrawing>& drawings) {
    std::string s = "\n";
    for (long long i = 0; i < closings; ++i) {
        s += "Q\n";
    }
    for (const StampDrawing& drawing : drawings) {
        s += markedStampDrawing(drawing);
    }
    return s;
}

std::string markedStampDrawing(const StampDrawing& drawing) {
    std::string s = "q\n";
    if (!drawing.stateName.empty()) {
        s += drawing.stateName + " gs\n";
    }
    return markedDrawing(s + drawing.operators + "Q\n", drawing.position);
}

std::string textDrawing(const std::map<int, std::string>& fontResources, const Stamp& options,
                        const std::vector<EncodedLine>& lines,
                        const std::vector<Matrix>& matrices) {
    int font = fontResources.begin()->first;
    for (const EncodedLine& line : lines) {
        if (!line.runs.empty()) {
            font = line.runs.front().font;
            break;
        }
    }
    std::string s = "BT\n";
    s += fontResources.at(font) + " " + formatNumber(options.fontSize) + " Tf\n";
    s += "0 Tc 0 Tw 100 Tz 0 Ts 0 Tr\n";
    s += colourOperator(options.colour) + "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].codes.empty() && lines[i].runs.empty()) {
            continue;
        }
        const Matrix& m = matrices[i];
        s += formatNumber(m.a) + " " + formatNumber(m.b) + " " + formatNumber(m.c) + " " +
             formatNumber(m.d) + " " + formatNumber(m.e) + " " + formatNumber(m.f) + " Tm\n";
        if (lines[i].runs.empty()) {
            s += shownCodes(lines[i]);
        }
        for (const FontRun& run : lines[i].runs) {
            if (run.font != font) {
                font = run.font;
                s += fontResources.at(font) + " " + formatNumber(options.fontSize) + " Tf\n";
            }
            s += run.operators;
        }
    }
    s += "ET\n";
    return s;
}

std::string pictureDrawing(const std::string& resourceName, const Matrix& m) {
    return formatNumber(m.a) + " " + formatNumber(m.b) + " " + formatNumber(m.c) + " " +
           formatNumber(m.d) + " " + formatNumber(m.e) + " " + formatNumber(m.f) + " cm\n" +
           resourceName + " Do\n";
}

} // namespace cpdf
