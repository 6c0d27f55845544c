#pragma once
// The repository's language files, read by tests that check the program's texts in a language.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

// The translation of key in resources/file, "" when the file has none.
inline std::string translation_in(const std::string& file, const std::string& key)
{
	std::ifstream in(std::string(SKY_SOURCE_DIR) + "/resources/" + file);
	const std::string head = "STRING " + key + "====";
	for (std::string line; std::getline(in, line);)
		if (line.rfind(head, 0) == 0)
			return line.substr(head.size());
	return "";
}

// The words of text that OCR for English type reads reliably: four or more ASCII letters.
inline std::vector<std::string> ocr_words(const std::string& text)
{
	std::vector<std::string> out;
	std::string word;
	bool plain = true;
	for (size_t i = 0; i <= text.size(); ++i) {
		const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
		if (std::isalpha(c) || c >= 0x80) {
			word += static_cast<char>(c);
			plain = plain && c < 0x80;
			continue;
		}
		if (plain && word.size() >= 4)
			out.push_back(word);
		word.clear();
		plain = true;
	}
	return out;
}

// What OCR must read on the screen for these texts in the language: their Latin words, or for a
// script OCR cannot read, the names that stay as they are.
inline std::vector<std::string> readable(const char* file, const std::vector<std::string>& keys,
                                  const std::vector<std::string>& fixed)
{
	std::vector<std::string> out = fixed;
	for (const std::string& k : keys) {
		const std::string t = translation_in(file, k);
		EXPECT_FALSE(t.empty()) << file << ": " << k;
		for (const std::string& w : ocr_words(t))
			if (w != "Skyvane")
				out.push_back(w);
	}
	return out;
}
