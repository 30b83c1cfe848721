#include "DocumentWriter.h"

#include "OutputFile.h"
#include "StampOptions.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <new>

namespace cpdf {

// An encrypted file whose /Encrypt dictionary lacks a usable /Length was read with the key
// length the reader settled on: the one stated for versions 2 and 3 where it is usable, else
// 128 bits; always 128 bits for version 4 (its crypt filters imply it, whatever /Length says)
// and 256 for version 5. The copy states that length: the writer takes the key length from
// /Length, and with another one it would encrypt with another key than the one it writes
// down, and nothing in the copy would decode.
void stateKeyLength(QPDF& pdf) {
    if (!pdf.isEncrypted()) {
        return;
    }
    QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
    QPDFObjectHandle version = encrypt.getKey("/V");
    // Version 1 always has 40 bits and states none.
    if (!encrypt.isDictionary() || !version.isInteger() || version.getIntValue() < 2) {
        return;
    }
    const long long bits = static_cast<long long>(pdf.getEncryptionKey().size()) * 8;
    QPDFObjectHandle length = encrypt.getKey("/Length");
    if (bits > 0 && !(length.isInteger() && length.getIntValue() == bits)) {
        encrypt.replaceKey("/Length", QPDFObjectHandle::newInteger(bits));
    }
}

void writeFullCopy(QPDF& pdf, const std::string& input, const std::string& output,
                   const std::string& minimumVersion, bool idFromContent) {
    stateKeyLength(pdf);
    OutputFile file(output, input);
    try {
        QPDFWriter writer(pdf);
        writer.setOutputFile(output.c_str(), file.stream(), false);
        // Streams are copied as they are: nothing is decoded or recompressed.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        if (idFromContent && !pdf.isEncrypted()) {
            writer.setDeterministicID(true);
        }
        if (!minimumVersion.empty()) {
            writer.setMinimumPDFVersion(minimumVersion);
        }
        writer.write();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throwWritingFailure(file, input, output, e);
    }
    file.commit();
}

} // namespace cpdf
