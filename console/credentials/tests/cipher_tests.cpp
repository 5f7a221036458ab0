#include "credentials/storedpassword.h"
#include "credentials/uXTea.h"

#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

namespace orv::console {
namespace {

struct BlockVector {
    XTea::Key key;
    quint32 y, z;             // plain block
    quint32 cipherY, cipherZ; // after 32 cycles
};

class XTeaBlock : public testing::TestWithParam<BlockVector> {};

// The published XTEA test vectors, written as the words they are made of.
TEST_P(XTeaBlock, MatchesThePublishedVectorsBothWays)
{
    const auto& v = GetParam();
    quint32 y = v.y, z = v.z;
    XTea::EncipherBlock(y, z, v.key);
    EXPECT_EQ(y, v.cipherY);
    EXPECT_EQ(z, v.cipherZ);
    XTea::DecipherBlock(y, z, v.key);
    EXPECT_EQ(y, v.y);
    EXPECT_EQ(z, v.z);
}

constexpr XTea::Key kCountingKey = {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F};
constexpr XTea::Key kZeroKey = {0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(Published, XTeaBlock,
                         testing::Values(BlockVector{kCountingKey, 0x41424344, 0x45464748, 0x497DF3D0, 0x72612CB5},
                                         BlockVector{kCountingKey, 0x41414141, 0x41414141, 0xE78F2D13, 0x744341D8},
                                         BlockVector{kCountingKey, 0x5A5B6E27, 0x8948D77F, 0x41414141, 0x41414141},
                                         BlockVector{kZeroKey, 0x41424344, 0x45464748, 0xA0390589, 0xF8B8EFA5},
                                         BlockVector{kZeroKey, 0x41414141, 0x41414141, 0xED23375A, 0x821A8C2D},
                                         BlockVector{kZeroKey, 0x70E1225D, 0x6E4E7655, 0x41414141, 0x41414141}));

TEST(XTeaKey, IsTheFirstSixteenBytesPaddedWithBlanks)
{
    EXPECT_EQ(XTea::KeyFromText("ABCD"), (XTea::Key{0x44434241, 0x20202020, 0x20202020, 0x20202020}));
    EXPECT_EQ(XTea::KeyFromText("0123456789abcdefIGNORED"), XTea::KeyFromText("0123456789abcdef"));
    EXPECT_EQ(XTea::KeyFromText(QString::fromUtf8("\xC3\xBC")),
              (XTea::Key{0x202020FC, 0x20202020, 0x20202020, 0x20202020}));
    try {
        XTea::KeyFromText(QString());
        FAIL() << "an empty key text was accepted";
    } catch (const CredentialCipherError& error) {
        EXPECT_STREQ(error.what(), "Key must be between 1 and 16 characters in length");
    }
}

TEST(XTeaText, PutsLowByteInYAndHighByteInZLittleEndian)
{
    const QByteArray cipher = XTea::EncryptText(QString(QChar(0x20AC)), "key");
    ASSERT_EQ(cipher.size(), 16); // the euro sign and the blank that makes the text even
    quint32 y = qFromLittleEndian<quint32>(cipher.constData());
    quint32 z = qFromLittleEndian<quint32>(cipher.constData() + 4);
    XTea::DecipherBlock(y, z, XTea::KeyFromText("key"));
    EXPECT_EQ(y, 0xACu);
    EXPECT_EQ(z, 0x20u);
    EXPECT_EQ(XTea::DecryptBytes(cipher, "key"), QString::fromUtf8("\xE2\x82\xAC "));
    EXPECT_THROW(XTea::EncryptText(QString(), "key"), CredentialCipherError);
}

const QString kCredentialKeyText = "a shared credential key text that is longer than sixteen";

QByteArray storedBytes(const QString& storedText)
{
    return QByteArray::fromBase64(storedText.toLatin1());
}

struct StoredLength {
    int codeUnits;
    int length;
    const char* ending;
};

class StoredPasswordLength : public testing::TestWithParam<StoredLength> {};

TEST_P(StoredPasswordLength, FollowsTheLayoutAndDecryptsBack)
{
    const QString password(GetParam().codeUnits, QChar('p'));
    const QString stored = EncryptDomainPassword(password, kCredentialKeyText);
    EXPECT_EQ(stored.size(), GetParam().length);
    EXPECT_TRUE(stored.endsWith(GetParam().ending) && !stored.endsWith(QString(GetParam().ending) + "="));

    const QByteArray bytes = storedBytes(stored);
    EXPECT_EQ(bytes.at(0), GetParam().codeUnits % 2 ? '1' : '0');
    for (const char salt : bytes.mid(1, 8))
        EXPECT_TRUE(salt >= 0x3F && salt <= 0x7D) << int(salt);
    EXPECT_EQ((bytes.size() - 9) % 16, 0);
    EXPECT_EQ(DecryptDomainPassword(stored, kCredentialKeyText), password);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredPasswordLength,
                         testing::Values(StoredLength{1, 36, "=="}, StoredLength{2, 36, "=="}, StoredLength{3, 56, "="},
                                         StoredLength{6, 76, ""}, StoredLength{8, 100, "=="},
                                         StoredLength{43, 484, "=="}, StoredLength{44, 484, "=="},
                                         StoredLength{45, 504, "="}, StoredLength{46, 504, "="}));

TEST(StoredPassword, GetsAFreshSaltEverySave)
{
    const QString first = EncryptDomainPassword("Secret1", kCredentialKeyText);
    const QString second = EncryptDomainPassword("Secret1", kCredentialKeyText);
    EXPECT_NE(first, second);
    EXPECT_EQ(DecryptDomainPassword(first, kCredentialKeyText), "Secret1");
    EXPECT_EQ(DecryptDomainPassword(second, kCredentialKeyText), "Secret1");
}

TEST(StoredPassword, KeepsEveryCharacterOfThePassword)
{
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // two code units
    for (const QString& password : {QString("odd "), QString("even  "), QString(" "), clef, clef + "x",
                                    QString::fromUtf8("p\xC3\xA4ss\xE2\x82\xAC")}) {
        const QString stored = EncryptDomainPassword(password, kCredentialKeyText);
        EXPECT_EQ(storedBytes(stored).at(0), password.size() % 2 ? '1' : '0') << password.toStdString();
        EXPECT_EQ(DecryptDomainPassword(stored, kCredentialKeyText), password) << password.toStdString();
    }
}

TEST(StoredPassword, UsesOnlyTheFirstEightCharactersOfTheKeyText)
{
    const QString stored = EncryptDomainPassword("Secret1", "12345678");
    EXPECT_EQ(DecryptDomainPassword(stored, "12345678 and whatever follows"), "Secret1");
    EXPECT_NE(DecryptDomainPassword(stored, "1234567X"), "Secret1");
    // A setting shorter than eight characters is padded with blanks.
    EXPECT_EQ(DecryptDomainPassword(EncryptDomainPassword("pw", "abc"), "abc     "), "pw");
}

TEST(StoredPassword, RefusesDamagedText)
{
    const QByteArray valid = storedBytes(EncryptDomainPassword("Secret1", kCredentialKeyText));
    QByteArray wrongFlag = valid;
    wrongFlag[0] = '2';
    const QStringList damaged = {
        QString(),                                        // empty
        "not*base64!",                                    // not Base64
        "QUJD=REVG",                                      // fill character inside the text
        QString::fromLatin1(valid.left(9).toBase64()),    // head without blocks
        QString::fromLatin1(valid.chopped(3).toBase64()), // blocks not a multiple of 8 bytes
        QString::fromLatin1(wrongFlag.toBase64()),        // flag neither '0' nor '1'
    };
    for (const QString& text : damaged)
        EXPECT_THROW(DecryptDomainPassword(text, kCredentialKeyText), CredentialCipherError) << text.toStdString();
}

} // namespace
} // namespace orv::console
