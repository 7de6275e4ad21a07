/*
 * Decides, before the loader maps a library, whether an ELF file of this machine's byte order
 * holds every byte its headers point to. ImageIsWhole reads the identification bytes and picks the
 * 32- or 64-bit header types. HeadersWithin then reads the file header and the program header
 * table and tests each range against the file size with Within. A file that cannot be opened,
 * sized, read or recognised yields true and is left to the loader.
 */
#include "sepa/LibraryImage.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace kmdta::modDTA30 {
namespace {

// offset + count * size within a file of fileSize bytes, without overflow.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t fileSize) {
    if (offset > fileSize) return false;
    // Compares by division, so count * size cannot overflow: with fileSize 100, offset 40 and size
    // 16, 60 / 16 is 3, so 3 entries fit and 4 do not.
    if (size != 0 && count > (fileSize - offset) / size) return false;
    return true;
}

template <typename Ehdr, typename Phdr>
bool HeadersWithin(std::ifstream& in, std::uint64_t fileSize) {
    Ehdr eh{};
    if (fileSize < sizeof eh || !in.seekg(0).read(reinterpret_cast<char*>(&eh), sizeof eh))
        return false;
    // The table is read below as an array of Phdr, so any other entry size would misplace its
    // fields.
    if (eh.e_phnum != 0 && eh.e_phentsize != sizeof(Phdr)) return false;
    if (!Within(eh.e_phoff, eh.e_phnum, sizeof(Phdr), fileSize)) return false;
    if (eh.e_shoff != 0 && !Within(eh.e_shoff, eh.e_shnum, eh.e_shentsize, fileSize)) return false;
    std::vector<Phdr> ph(eh.e_phnum);
    if (!ph.empty() && !in.seekg(static_cast<std::streamoff>(eh.e_phoff))
                            .read(reinterpret_cast<char*>(ph.data()),
                                  static_cast<std::streamsize>(ph.size() * sizeof(Phdr))))
        return false;
    for (const Phdr& p : ph)
        if (!Within(p.p_offset, 1, p.p_filesz, fileSize)) return false;
    return true;
}

}  // namespace

bool ImageIsWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return true;  // the loader reports what it cannot open
    const auto end = in.tellg();
    if (end < 0) return true;
    const auto fileSize = static_cast<std::uint64_t>(end);
    unsigned char ident[EI_NIDENT] = {};
    if (fileSize < EI_NIDENT || !in.seekg(0).read(reinterpret_cast<char*>(ident), EI_NIDENT))
        return true;
    constexpr unsigned char kNative =
        __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    // A file of the other byte order would have its header fields read swapped, so it is not
    // judged here.
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != kNative) return true;
    if (ident[EI_CLASS] == ELFCLASS64) return HeadersWithin<Elf64_Ehdr, Elf64_Phdr>(in, fileSize);
    if (ident[EI_CLASS] == ELFCLASS32) return HeadersWithin<Elf32_Ehdr, Elf32_Phdr>(in, fileSize);
    return true;
}

}  // namespace kmdta::modDTA30
