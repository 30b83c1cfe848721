#include "ContentWrapping.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

#include <algorithm>
#include <cmath>
#include <new>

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
    Pl_Buffer buffer("stamp stream");
    Pl_Flate deflate("stamp stream", &buffer, Pl_Flate::a_deflate);
    deflate.writeString(content);
    deflate.finish();
    std::shared_ptr<Buffer> compressed = buffer.getBufferSharedPointer();
    if (compressed->getSize() >= content.size()) {
        return pdf.newStream(content);
    }
    QPDFObjectHandle stream = pdf.newStream();
    stream.replaceStreamData(
        std::string(reinterpret_cast<const char*>(compressed->getBuffer()), compressed->getSize()),
        QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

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
    // Beyond any sensible nesting: not worth thousands of operators.
    constexpr long long kLimit = 10000;
    const long long saves = 1 - depth.lowest, closings = depth.final - depth.lowest + 1;
    if (saves > kLimit || closings > kLimit) {
        return {};
    }
    return {saves, closings};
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
            // bound, are left out: the writer copies the raw stream anyway.
            pdf_.setSuppressWarnings(true);
            if (stream.pipeStreamData(&counter, &decoded, 0, qpdf_dl_specialized, true) &&
                decoded) {
                result = counter.result();
            }
        } catch (const std::bad_alloc&) {
            pdf_.setSuppressWarnings(quiet_);
            throw;
        } catch (const std::exception&) {
            result = std::nullopt;
        }
        pdf_.setSuppressWarnings(quiet_);
        const unsigned long long used = std::min(counter.bytesReceived(), budget);
        pageBudget -= std::min(pageBudget, used);
        documentBudget_ -= std::min(documentBudget_, used);
    }
    if (id.isIndirect()) {
        scanned_.emplace(id, result);
    }
    return result;
}

std::string stampContent(const std::map<int, std::string>& fontResources,
                         const StampOptions& options, const std::vector<EncodedLine>& lines,
                         const std::vector<Matrix>& matrices, long long closings,
                         const std::string& stateName) {
    int font = fontResources.begin()->first;
    for (const EncodedLine& line : lines) {
        if (!line.runs.empty()) {
            font = line.runs.front().font;
            break;
        }
    }
    std::string s = "\n";
    for (long long i = 0; i < closings; ++i) {
        s += "Q\n";
    }
    s += "/Artifact BMC\nq\n";
    if (!stateName.empty()) {
        s += stateName + " gs\n";
    }
    s += "BT\n";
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
            s += hexString(lines[i].codes) + " Tj\n";
        }
        for (const FontRun& run : lines[i].runs) {
            if (run.font != font) {
                font = run.font;
                s += fontResources.at(font) + " " + formatNumber(options.fontSize) + " Tf\n";
            }
            s += run.operators;
        }
    }
    s += "ET\nQ\nEMC\n";
    return s;
}

} // namespace cpdf
