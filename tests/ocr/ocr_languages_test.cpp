// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelOCR on French and German prose encoded by the real OstrelEncode:
// read within its error rate with the right -lang: and without any, when the
// language is chosen by the first pictures (the choice said on standard
// error, the text the same as with -lang:, and on any number of threads);
// accents, ß, œ, French spacing and „German“ and «French» quotes come
// through as they are.
#include <gtest/gtest.h>

#include "ocr_runs.h"
#include "support/encoder_fixture.h"

namespace ostrel::ocrtest {
namespace {

using namespace fixture;

struct LanguageCase {
    const char* name;
    const char* prose;   // file of the prose
    const char* code;    // the engine's language
    std::vector<const char*> kept;  // texts the output holds as they are
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

class LanguageProse : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageProse, ReadInItsOwnLanguageWithAndWithoutLang) {
    const LanguageCase& c = GetParam();
    TempFolder folder;
    ProfileScope profile(folder.path);
    const LanguageDataScope languages({"eng", "fra", "deu"});
    OSTREL_REQUIRE(languages.MissingPackage());
    const std::string source = ProseSource("", 0, c.prose);
    const ProgramRun encode = EncodeSource(folder.path, "movie", source);
    ASSERT_EQ(encode.exitStatus, 0) << encode.standardOutput << encode.standardError;
    const auto reference = score::SourceEntriesForScore(source);

    const ProgramRun named = RunOcr(folder.path, {std::string("-lang:") + c.code, "movie.sup"});
    ASSERT_EQ(named.exitStatus, 0) << named.standardError;
    const std::string withLang = ReadFileText(folder.path / "movie.srt");
    const auto recognised = score::SubRipEntriesForScore(withLang);
    ASSERT_EQ(recognised.size(), reference.size()) << withLang;
    const score::ErrorTally errors = score::ScoreEntries(reference, recognised);
    EXPECT_LE(errors.errors, AllowedErrors(errors, 0.001))
        << errors.errors << " errors in " << errors.characters << "\n" << withLang;
    for (const char* kept : c.kept) {
        // The sample read under the sanitizers may end before the text.
        if (ReadsProseSample && source.find(kept) == std::string::npos) continue;
        EXPECT_NE(withLang.find(kept), std::string::npos) << kept << "\n" << withLang;
    }
    EXPECT_EQ(named.standardError.find("chosen"), std::string::npos) << named.standardError;

    for (const char* threads : {"-j:1", "-j:3"}) {
        const ProgramRun chosen = RunOcr(folder.path, {threads, "movie.sup"});
        ASSERT_EQ(chosen.exitStatus, 0) << chosen.standardError;
        const std::string expected = std::string("movie.sup\": language ") + c.code +
                                     " chosen (common words, words known and mean word confidence ";
        EXPECT_NE(chosen.standardError.find(expected), std::string::npos) << chosen.standardError;
        // The prose's first five subtitles hold eight lines between them.
        EXPECT_NE(chosen.standardError.find(" on the first 5 pictures)\n"), std::string::npos) << chosen.standardError;
        EXPECT_EQ(ReadFileText(folder.path / "movie.srt"), withLang) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prose, LanguageProse,
    ::testing::ValuesIn(SampledCases<LanguageCase>(
        {{"French", "prose_fra.txt", "fra",
          {"Peut-être qu'il rend visite à sa sœur", "« Où est passé le trésor ? »", "difficile", "Éteins",
           "Il y a une radio"}},
         {"German", "prose_deu.txt", "deu",
          {"Fußspuren", "„Wo ist der Schatz geblieben?“", "Straße ist groß", "Überfahrt", "Ich höre"}}})),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST(LanguageByEvidence, EnglishProseStaysEnglishAmongOtherLanguages) {
    TempFolder folder;
    ProfileScope profile(folder.path);
    const LanguageDataScope languages({"deu", "eng", "fra"});
    OSTREL_REQUIRE(languages.MissingPackage());
    const std::string source = ProseSource("", 0);
    ASSERT_EQ(EncodeSource(folder.path, "movie", source).exitStatus, 0);
    const ProgramRun run = RunOcr(folder.path, {"movie.sup"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("language eng chosen"), std::string::npos) << run.standardError;
    const auto recognised = score::SubRipEntriesForScore(ReadFileText(folder.path / "movie.srt"));
    const score::ErrorTally errors = score::ScoreEntries(score::SourceEntriesForScore(source), recognised);
    EXPECT_LE(errors.errors, AllowedErrors(errors, 0.001));
}

}  // namespace
}  // namespace ostrel::ocrtest
