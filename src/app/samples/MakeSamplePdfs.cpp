// Writes the example PDFs installed in Samples/ beside the program. Run by the build; the
// files are small, valid and always byte-for-byte the same. They differ in page size, page
// count and orientation, one has its pages turned by /Rotate, so a user trying the stamp
// positions sees how each kind of page is treated.
//
// Usage: make_sample_pdfs OUTPUT_FOLDER

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    std::string fileName;
    std::string description;
    int width; // media box, points
    int height;
    int rotate; // /Rotate of every page
    int pages;
};

// Text in a PDF string literal: escape the three characters that need it.
std::string literal(const std::string& text) {
    std::string out = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

std::string pageContent(const Sample& sample, int page) {
    // Draw in the page's upright view: for turned pages, map that view back onto the media box.
    const bool turned = sample.rotate == 90;
    const int viewWidth = turned ? sample.height : sample.width;
    const int viewHeight = turned ? sample.width : sample.height;
    std::ostringstream s;
    s.imbue(std::locale::classic());
    if (turned)
        s << "0 1 -1 0 " << sample.width << " 0 cm\n";
    s << "0.2 0.3 0.6 RG 2 w 24 24 " << viewWidth - 48 << ' ' << viewHeight - 48 << " re S\n";
    s << "BT /F2 22 Tf 0.1 0.1 0.1 rg 60 " << viewHeight - 100 << " Td "
      << literal("Velatrix example file") << " Tj ET\n";
    const std::vector<std::string> lines = {
        sample.description,
        "Page " + std::to_string(page) + " of " + std::to_string(sample.pages),
        "Add this file to the list and press \"Start Stamping\" to see where",
        "the stamp lands on this kind of page. The file itself stays unchanged;",
        "the result is written as a new file whose name ends in _Stamped.",
    };
    int y = viewHeight - 140;
    for (const std::string& line : lines) {
        s << "BT /F1 12 Tf 60 " << y << " Td " << literal(line) << " Tj ET\n";
        y -= 20;
    }
    s << "BT /F2 72 Tf 0.85 0.85 0.9 rg " << viewWidth - 110 << " 50 Td "
      << literal(std::to_string(page)) << " Tj ET\n";
    return s.str();
}

std::string makePdf(const Sample& sample) {
    // Objects: 1 catalog, 2 page tree, 3 and 4 fonts, 5 document info, then per page its page
    // object and its content stream.
    std::vector<std::string> objects;
    std::string kids;
    for (int page = 0; page < sample.pages; ++page)
        kids += std::to_string(6 + 2 * page) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [ " + kids + "] /Count " +
                      std::to_string(sample.pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
                      "/Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Title " + literal("Velatrix example: " + sample.description) +
                      " /Producer (Velatrix build) >>");
    for (int page = 1; page <= sample.pages; ++page) {
        const std::string content = pageContent(sample, page);
        std::string pageObject = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                 std::to_string(sample.width) + ' ' +
                                 std::to_string(sample.height) + "] ";
        if (sample.rotate != 0)
            pageObject += "/Rotate " + std::to_string(sample.rotate) + ' ';
        pageObject += "/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                      std::to_string(7 + 2 * (page - 1)) + " 0 R >>";
        objects.push_back(pageObject);
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "endstream");
    }

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: make_sample_pdfs OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Sample> samples = {
        {"Sample A4 portrait.pdf", "A4 portrait, 595 x 842 points, three pages", 595, 842, 0, 3},
        {"Sample Letter landscape.pdf", "US Letter landscape, 792 x 612 points", 792, 612, 0, 1},
        {"Sample A5 turned.pdf", "A5 stored upright, shown turned by /Rotate 90", 420, 595, 90, 2},
    };
    for (const Sample& sample : samples) {
        const std::string path = folder + "/" + sample.fileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << makePdf(sample);
        out.close();
        if (!out) {
            std::cerr << "make_sample_pdfs: " << path << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
