#pragma once

// A small PDF whose objects 1..P (the catalog first) sit in one uncompressed object stream
// behind a cross-reference stream, for the tests and the fuzzer of the object-stream reader.

#include <cstddef>
#include <string>
#include <vector>

namespace testpdf {

// Objects 1..P are `packed`, written in the object stream; objects P+1.. are `plain`, written
// as they are in the file (a content stream, say); the object stream and the cross-reference
// stream come after them. `header` replaces the object stream's header where it is not empty.
inline std::string documentWithObjectStream(const std::vector<std::string>& packed,
                                            const std::vector<std::string>& plain,
                                            const std::string& header = {}) {
    std::string offsets, body;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        offsets += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
        body += packed[i] + "\n";
    }
    const std::string head = header.empty() ? offsets : header;
    const std::size_t streamNumber = packed.size() + plain.size() + 1;

    std::string pdf = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> at; // where each object written in the file starts
    for (std::size_t i = 0; i < plain.size(); ++i) {
        at.push_back(pdf.size());
        pdf += std::to_string(packed.size() + i + 1) + " 0 obj\n" + plain[i] + "\nendobj\n";
    }
    at.push_back(pdf.size());
    pdf += std::to_string(streamNumber) + " 0 obj\n<< /Type /ObjStm /N " +
           std::to_string(packed.size()) + " /First " + std::to_string(head.size()) + " /Length " +
           std::to_string(head.size() + body.size()) + " >>\nstream\n" + head + body +
           "\nendstream\nendobj\n";
    const std::size_t xref = pdf.size();
    at.push_back(xref);

    // Rows of 1 + 4 + 2 bytes, most significant byte first.
    std::string rows;
    auto row = [&rows](int type, std::size_t field, std::size_t index) {
        rows += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) {
            rows += static_cast<char>((field >> shift) & 0xff);
        }
        rows += static_cast<char>((index >> 8) & 0xff);
        rows += static_cast<char>(index & 0xff);
    };
    row(0, 0, 0xffff);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        row(2, streamNumber, i);
    }
    for (std::size_t offset : at) {
        row(1, offset, 0);
    }
    pdf += std::to_string(streamNumber + 1) + " 0 obj\n<< /Type /XRef /Size " +
           std::to_string(streamNumber + 2) + " /W [ 1 4 2 ] /Root 1 0 R /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

} // namespace testpdf
