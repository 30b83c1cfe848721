// Fuzzes the stamper in-process: mutants of the corpus PDFs (bytes flipped, cut, repeated,
// PDF tokens put in) stamped with random options. Whatever the input, a run either succeeds
// with an output that opens and has pages, or fails with the tool's Failure and leaves no
// output; no other exception, no temporary file left behind. Run under the sanitizers, a
// memory fault ends the run with their report.
//
//   fuzz_cpdf_stamper SECONDS SEED FILE_OR_FOLDER...
//
// runs for about SECONDS (mutants are made from SEED, so a run repeats exactly) and on a
// finding writes the input as fuzz-finding.pdf in the current folder and exits with 1.
// Built with VELATRIX_LIBFUZZER (clang), it is a libFuzzer target instead.

#include "Messages.h"
#include "ObjectStreamDocument.h"
#include "Stamper.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Small documents of the shapes that matter, beside the corpus files.
std::vector<std::string> builtInSeeds() {
    // Same layout as rawPdf but with no free entries. The snprintf pattern pads each offset to ten
    // digits, making every entry 20 bytes, which fits the 32-byte buffer with its terminator.
    auto document = [](const std::vector<std::string>& objects) {
        std::string pdf = "%PDF-1.7\n";
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const std::size_t xref = pdf.size();
        pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (std::size_t offset : offsets) {
            char line[32];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            pdf += line;
        }
        pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
               " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return pdf;
    };
    auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    // The catalog, page tree and pages in an uncompressed object stream behind a
    // cross-reference stream: mutants reach the reader of object streams with their text
    // intact around the change.
    auto withObjectStream = [&stream]() {
        // Objects 1..4 (catalog, page tree, two pages) are packed, so the one plain content stream
        // becomes object 5, which both pages name. The /A array puts a negative real, a name with
        // a #20 escape, a string with an escaped parenthesis, a hex string, true and null into the
        // packed text.
        return testpdf::documentWithObjectStream(
            {"<< /Type /Catalog /Pages 2 0 R >>",
             "<< /Type /Pages /Kids [ 3 0 R 4 0 R ] /Count 2 /MediaBox [ 0 0 612 792 ] >>",
             "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Rotate 90 /A [ 1 2.5 -3 /N#20x "
             "(s\\)) <41> true null ] >>",
             "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /CropBox [ 10 10 300 400 ] >>"},
            {stream("q 1 0 0 rg 10 10 50 50 re f Q")});
    };
    // In the second document, page 3 is reached both directly from the root and through the /Pages
    // node 5, which carries /Rotate 90, while the page's own /Parent names object 2. The third
    // document splits content over two streams: the first opens one q and an inline image, and the
    // second begins with two Q.
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    return {
        withObjectStream(),
        document({catalog,
                  "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 612 792] >>",
                  "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 6 0 R "
                  ">> >> >>",
                  stream("q 0 0 1 rg 10 10 40 40 re f Q BT /F1 12 Tf 72 700 Td (Body) Tj ET"),
                  "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 /Rotate 90 >>",
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}),
        document({catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /CropBox [10 10 290 390] "
                  "/Contents [4 0 R 5 0 R] >>",
                  stream("q 2 0 0 2 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID ab EI"),
                  stream("Q Q q (string) Tj")}),
    };
}

// All randomness comes from this one engine, so the same seed replays the same seeds chosen,
// mutations and options, provided every call below keeps its order.
struct Mutator {
    std::mt19937_64 random;

    // Returns 0 for n == 0 instead of taking a modulus by zero. For example, below(6) is 0..5.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : random() % n; }

    std::string mutate(std::string data) {
        static const char* const kTokens[] = {
            "q ",
            "Q ",
            "(",
            ")",
            "<<",
            ">>",
            "[",
            "]",
            " 0 R",
            "/Kids [",
            "/Count -1 ",
            "/Count 0 ",
            "/Type /Pages ",
            "/Type /Page ",
            "2147483647 0 R ",
            "BI ",
            "ID ",
            "EI ",
            "stream\n",
            "endstream",
            "endobj",
            "/Length 0 ",
            "/Filter /FlateDecode ",
            "/Contents ",
            "/MediaBox [0 0 1e9 -5] ",
            "/Rotate 45 ",
            "null ",
            "1 0 0 cm ",
            "%",
            "\\",
            "/Resources 1 0 R ",
            "/Parent 2 0 R ",
            "xref\n",
            "trailer\n",
        };
        // Makes 1 to 4 edits. The loop stops early once erasures have emptied the data, so an
        // empty seed comes back unchanged.
        const int steps = 1 + static_cast<int>(below(4));
        for (int step = 0; step < steps && !data.empty(); ++step) {
            const std::size_t at = below(data.size());
            switch (below(6)) {
            case 0:
                // Flips one of the byte's 8 bits.
                data[at] = static_cast<char>(data[at] ^ (1 << below(8)));
                break;
            case 1:
                // Overwrites the byte with a character taken by index from this literal.
                data[at] = "()<>[]/%0123456789 \nqQRobj"[below(27)];
                break;
            case 2:
                // Erases between 1 and min(64, bytes left from at) bytes. For example, at the last
                // byte below(1) is 0, so exactly one byte goes.
                data.erase(at, below(std::min<std::size_t>(64, data.size() - at)) + 1);
                break;
            case 3: {
                // Copies 1 to 256 bytes (never past the end) and inserts the copy 1 to 8 times at
                // the same place, so the piece then stands 2 to 9 times in a row.
                const std::size_t length = below(std::min<std::size_t>(256, data.size() - at)) + 1;
                const std::string part = data.substr(at, length);
                const std::size_t times = 1 + below(8);
                for (std::size_t i = 0; i < times; ++i) {
                    data.insert(at, part);
                }
                break;
            }
            default:
                // Reached for both 4 and 5, so token insertion is twice as likely as each of the
                // other edits.
                data.insert(at, kTokens[below(std::size(kTokens))]);
                break;
            }
        }
        return data;
    }

    // Each draw consumes the engine in this fixed order. Any of the six texts may be chosen,
    // including one that is empty and one of only spaces. The position is cast from 0..10, the
    // offsets are 0..99 points, the size is 400 one time in four, the opacity is 0.5 one time in
    // three, the turn is -360..359 one time in three, and odd pages are chosen one time in four
    // with the matching text.
    cpdf::StampOptions options(const fs::path& input, const fs::path& output) {
        static const char* const kTexts[] = {
            "Stamp", "%Page of %EndPage", "",
            "  ",    "Bates %Bates",      "\xd0\x9f\xd1\x80\xd0\xb8 \xe4\xb8\xad"};
        cpdf::StampOptions options;
        options.text = kTexts[below(std::size(kTexts))];
        options.position = static_cast<cpdf::Position>(below(11));
        options.offset = {static_cast<double>(below(100)), static_cast<double>(below(100))};
        options.font = cpdf::findStandardFont(below(2) ? "Helvetica" : "Times-Roman");
        options.fontSize = below(4) == 0 ? 400 : 12;
        options.opacity = below(3) == 0 ? 0.5 : 1;
        if (below(3) == 0) {
            options.turnDegrees = static_cast<double>(below(720)) - 360;
        }
        options.underneath = below(4) == 0;
        options.rewrite = below(3) == 0;
        if (below(4) == 0) {
            options.pages.kind = cpdf::PageSelection::Kind::Odd;
            options.pages.text = "odd";
        }
        options.input = input.string();
        options.output = output.string();
        return options;
    }
};

// What a run must never do; empty when it did nothing wrong.
std::string checkOneRun(const cpdf::StampOptions& options) {
    const fs::path output = options.output;
    std::error_code ec;
    // The previous run's output is removed first so its presence afterwards belongs to this run.
    // The error_code keeps a missing file from throwing.
    fs::remove(output, ec);
    std::ostringstream messages;
    bool succeeded = false;
    try {
        cpdf::Stamper stamper(options, messages);
        stamper.run();
        succeeded = true;
    } catch (const cpdf::Failure&) {
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return std::string("an exception that is not the tool's failure: ") + e.what();
    }
    // The output's folder is scanned for names holding ".cpdf-" after failed and successful runs
    // alike.
    for (const fs::directory_entry& entry : fs::directory_iterator(output.parent_path())) {
        if (entry.path().filename().string().find(".cpdf-") != std::string::npos) {
            return "a temporary file left behind";
        }
    }
    if (!succeeded) {
        // A failed run must leave no output at all.
        return fs::exists(output) ? "a failed run left an output" : "";
    }
    try {
        QPDF copy;
        // A successful copy must open in qpdf, with warnings suppressed, and have at least one
        // page. Any exception while reading it is a finding.
        copy.setSuppressWarnings(true);
        copy.processFile(output.string().c_str());
        if (QPDFPageDocumentHelper(copy).getAllPages().empty()) {
            return "a successful run wrote a copy without pages";
        }
    } catch (const std::exception& e) {
        return std::string("a successful run wrote a copy that cannot be read: ") + e.what();
    }
    return "";
}

// Built-in seeds come first, then each argument from index first on. Folders are walked
// recursively for files ending ".pdf", and each argument's files are sorted so the same seed
// numbers pick the same inputs on every run.
std::vector<std::string> loadSeeds(int argc, char** argv, int first) {
    std::vector<std::string> seeds = builtInSeeds();
    for (int i = first; i < argc; ++i) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i])) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i])) {
                if (entry.is_regular_file() && entry.path().extension() == ".pdf") {
                    files.push_back(entry.path());
                }
            }
        } else {
            files.emplace_back(argv[i]);
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // Skips files above 2 MiB (2u << 20 = 2,097,152 bytes).
            if (bytes.str().size() <= (2u << 20)) {
                seeds.push_back(bytes.str());
            }
        }
    }
    return seeds;
}

fs::path workFolder() {
    // The process id in the name keeps fuzzers running in parallel from sharing in.pdf and
    // out.pdf.
    fs::path folder = fs::temp_directory_path() / ("fuzz-cpdf-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

void writeFile(const fs::path& path, const std::string& data) {
    // trunc keeps a shorter mutant from inheriting the tail of the one written before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

} // namespace

#ifdef VELATRIX_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the folder is made once per process and reused for every input.
    static const fs::path folder = workFolder();
    // libFuzzer does the mutating here. The engine is seeded with the input's length, so only the
    // options depend on it.
    Mutator mutator{std::mt19937_64(size)};
    const fs::path input = folder / "in.pdf";
    writeFile(input, std::string(reinterpret_cast<const char*>(data), size));
    const std::string finding = checkOneRun(mutator.options(input, folder / "out.pdf"));
    if (!finding.empty()) {
        std::cerr << "fuzz_cpdf_stamper: " << finding << "\n";
        // abort makes libFuzzer record the crash and keep the input.
        std::abort();
    }
    return 0;
}
#else
#include <unistd.h>

int main(int argc, char** argv) {
    // With only SECONDS and SEED given, the run fuzzes the three built-in seeds alone.
    if (argc < 3) {
        std::cerr << "usage: fuzz_cpdf_stamper SECONDS SEED FILE_OR_FOLDER...\n";
        return 2;
    }
    // std::stoi and std::stoull throw on arguments that are not numbers.
    const auto budget = std::chrono::seconds(std::stoi(argv[1]));
    Mutator mutator{std::mt19937_64(std::stoull(argv[2]))};
    const std::vector<std::string> seeds = loadSeeds(argc, argv, 3);
    const fs::path folder = workFolder();
    const fs::path input = folder / "in.pdf", output = folder / "out.pdf";
    const auto start = std::chrono::steady_clock::now();
    long runs = 0;
    int result = 0;
    // The budget is checked only between runs, so one long run can overshoot it.
    while (std::chrono::steady_clock::now() - start < budget) {
        // mutate takes its argument by value, so the seed list itself never changes.
        const std::string mutant = mutator.mutate(seeds[mutator.below(seeds.size())]);
        writeFile(input, mutant);
        const std::string finding = checkOneRun(mutator.options(input, output));
        ++runs;
        if (!finding.empty()) {
            std::cerr << "fuzz_cpdf_stamper: run " << runs << ": " << finding
                      << " (input kept as fuzz-finding.pdf)\n";
            // The finding goes to the current folder because the work folder is deleted below.
            writeFile("fuzz-finding.pdf", mutant);
            result = 1;
            break;
        }
    }
    std::error_code ec;
    // The error_code form keeps a failed cleanup from throwing before the summary is printed.
    fs::remove_all(folder, ec);
    std::cout << "fuzz_cpdf_stamper: " << runs << " runs over " << seeds.size() << " seeds, "
              << (result == 0 ? "nothing found" : "a finding") << "\n";
    // Exit 0 means nothing was found and 1 means a finding; usage errors returned 2 above.
    return result;
}
#endif
