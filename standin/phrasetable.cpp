/*
 * Translates a Spanish catalogue text by finding which diagnosis it belongs to, then returning the
 * same part of that diagnosis in the wanted language. A table built on first use holds the French,
 * English and Portuguese wording under a catalogue key; the Spanish wording is looked up in
 * DiagnosisCatalogue during each call. The lookup walks the rows in order, pairs the catalogue
 * entry with the phrase for the language, and compares whole texts. The table is constant once
 * built, and an unmatched text or language ends in an empty string.
 */
#include "phrasetable.h"

#include "diagnosiscatalogue.h"

#include <QList>

namespace {

// The two texts of one diagnosis in one language. The table fills it by position, short name first
// and long explanation second; both are QString, so a swapped pair would compile and put the
// explanation where the name belongs.
struct Phrase
{
    QString condition;
    QString description;
};

// Keyed by catalogue entry, so a reworded Spanish text in the catalogue still finds its row.
struct Row
{
    // Must be a key that DiagnosisCatalogue::find resolves: when it finds no entry, translate
    // passes over the row without a warning and its texts are not returned. Keep it plain ASCII,
    // since it is read as Latin-1.
    const char *key;
    Phrase fr;
    Phrase en;
    Phrase pt;
};

// Gives the one shared table by reference. phraseIn returns addresses inside its rows, and these
// stay valid because the list is const and lives until the program ends.
const QList<Row> &rows()
{
    // Built once, on the first call, even when several threads make that call together. Each row
    // is filled by position as key, French, English, Portuguese, the order of Row's fields; two
    // languages the wrong way round would still compile. The long texts are adjacent literals
    // joined with nothing between them, so a piece that ends between words needs its trailing
    // space: without it, "surtout " and "pendant la saison" would read "surtoutpendant".
    static const QList<Row> table {
        { "healthy",
          { QStringLiteral("Plante saine"),
            QStringLiteral("Aucune tache, lésion ni jaunissement n'est visible : la plante est saine. "
                           "Continuez les bonnes pratiques et contrôlez-la chaque semaine, surtout "
                           "pendant la saison des pluies.") },
          { QStringLiteral("Healthy plant"),
            QStringLiteral("No spots, lesions or yellowing can be seen: the plant is healthy. Keep up "
                           "good practices and check it every week, above all in the rainy season.") },
          { QStringLiteral("Planta saudável"),
            QStringLiteral("Não se veem manchas, lesões nem amarelecimento: a planta está saudável. "
                           "Mantenha as boas práticas e verifique-a todas as semanas, sobretudo na "
                           "época das chuvas.") } },
        { "black_pod",
          { QStringLiteral("Pourriture brune des cabosses"),
            QStringLiteral("La pourriture brune est la maladie la plus grave du cacaoyer en Guinée "
                           "équatoriale. Elle est causée par des oomycètes du genre Phytophthora "
                           "(P. palmivora et, en Afrique centrale, aussi P. megakarya), propagés par "
                           "la pluie, les éclaboussures du sol et les cabosses malades restées sur "
                           "l'arbre. Une cabosse infectée pourrit entièrement en deux semaines "
                           "environ.") },
          { QStringLiteral("Black pod"),
            QStringLiteral("Black pod is the most damaging disease of cacao in Equatorial Guinea. It "
                           "is caused by oomycetes of the genus Phytophthora (P. palmivora and, in "
                           "Central Africa, also P. megakarya), spread by rain, soil splash and "
                           "diseased pods left on the tree. An infected pod rots completely in about "
                           "two weeks.") },
          { QStringLiteral("Podridão-parda do cacau"),
            QStringLiteral("A podridão-parda é a doença mais grave do cacaueiro na Guiné Equatorial. "
                           "É causada por oomicetos do género Phytophthora (P. palmivora e, na "
                           "África Central, também P. megakarya), que se espalham com a chuva, os "
                           "salpicos do solo e os frutos doentes deixados na árvore. Um fruto "
                           "infetado apodrece por completo em cerca de duas semanas.") } },
        { "mirids",
          { QStringLiteral("Mirides du cacaoyer"),
            QStringLiteral("Les mirides, punaises du cacaoyer, piquent les jeunes pousses, les "
                           "gourmands et les cabosses pour en sucer la sève. Chaque piqûre laisse une "
                           "lésion noire ; après de nombreuses attaques, l'extrémité des branches se "
                           "dessèche et des champignons y forment des chancres.") },
          { QStringLiteral("Cocoa mirids"),
            QStringLiteral("Mirids, the capsid bugs of cacao, pierce tender shoots, chupons and pods "
                           "to suck the sap. Every bite leaves a black lesion; after many attacks the "
                           "branch tips dry out and fungi enter and form cankers.") },
          { QStringLiteral("Mirídeos do cacaueiro"),
            QStringLiteral("Os mirídeos, percevejos do cacaueiro, picam os rebentos tenros, os "
                           "ladrões e os frutos para sugar a seiva. Cada picada deixa uma lesão "
                           "negra; com muitos ataques as pontas dos ramos secam e entram fungos que "
                           "formam cancros.") } },
        { "black_sigatoka",
          { QStringLiteral("Cercosporiose noire"),
            QStringLiteral("La cercosporiose noire est une maladie fongique des feuilles du plantain "
                           "et du bananier, propagée par le vent et la pluie. Elle détruit la partie "
                           "verte des feuilles, et la plante donne de petits régimes qui mûrissent "
                           "trop tôt.") },
          { QStringLiteral("Black Sigatoka"),
            QStringLiteral("Black Sigatoka is a fungal disease of plantain and banana leaves spread by "
                           "wind and rain. It destroys the green part of the leaves, and the plant "
                           "bears small bunches that ripen too early.") },
          { QStringLiteral("Sigatoka-negra"),
            QStringLiteral("A sigatoka-negra é um fungo das folhas da banana-pão e da bananeira que se "
                           "espalha com o vento e a chuva. Destrói a parte verde das folhas, e a "
                           "planta dá cachos pequenos que amadurecem antes do tempo.") } },
        { "cassava_mosaic",
          { QStringLiteral("Mosaïque du manioc"),
            QStringLiteral("La mosaïque du manioc est causée par des virus transmis par l'aleurode "
                           "(Bemisia tabaci) et par les boutures de plantes malades. Elle ne se "
                           "guérit pas : une plante malade donne moins de racines, et plus petites, "
                           "et il faut l'empêcher de passer aux autres.") },
          { QStringLiteral("Cassava mosaic disease"),
            QStringLiteral("Cassava mosaic disease is caused by viruses carried by the whitefly "
                           "(Bemisia tabaci) and by cuttings from diseased plants. It has no cure: a "
                           "diseased plant gives fewer and smaller roots, and it must be kept from "
                           "spreading to the others.") },
          { QStringLiteral("Mosaico da mandioca"),
            QStringLiteral("O mosaico da mandioca é causado por vírus transmitidos pela mosca-branca "
                           "(Bemisia tabaci) e pelas estacas de plantas doentes. Não tem cura: uma "
                           "planta doente dá menos raízes e mais pequenas, e é preciso impedir que "
                           "passe às outras.") } },
        { "taro_leaf_blight",
          { QStringLiteral("Mildiou du taro"),
            QStringLiteral("Le mildiou du taro est causé par Phytophthora colocasiae, qui s'étend très "
                           "vite avec les pluies et les nuits humides. Les feuilles sont détruites en "
                           "quelques jours, le cormus grossit moins et peut pourrir après la "
                           "récolte.") },
          { QStringLiteral("Taro leaf blight"),
            QStringLiteral("Taro leaf blight is caused by Phytophthora colocasiae, which spreads very "
                           "fast with rain and humid nights. The leaves are destroyed within a few "
                           "days, the corm fills less and may rot after harvest.") },
          { QStringLiteral("Míldio do taro"),
            QStringLiteral("O míldio do taro é causado por Phytophthora colocasiae, que se espalha "
                           "muito depressa com as chuvas e as noites húmidas. As folhas são "
                           "destruídas em poucos dias, o cormo engorda menos e pode apodrecer depois "
                           "da colheita.") } },
        { "coffee_leaf_rust",
          { QStringLiteral("Rouille orangée du caféier"),
            QStringLiteral("La rouille du caféier est un champignon des feuilles propagé par le vent et "
                           "les gouttes de pluie. Les feuilles malades tombent trop tôt, les branches "
                           "s'affaiblissent et la récolte de l'année suivante baisse.") },
          { QStringLiteral("Coffee leaf rust"),
            QStringLiteral("Coffee leaf rust is a fungal disease of the leaves spread by wind and "
                           "raindrops. Diseased leaves fall early, the branches weaken and the next "
                           "year's harvest drops.") },
          { QStringLiteral("Ferrugem do cafeeiro"),
            QStringLiteral("A ferrugem do cafeeiro é um fungo das folhas que se espalha com o vento e "
                           "as gotas de chuva. As folhas doentes caem antes do tempo, os ramos "
                           "enfraquecem e a colheita do ano seguinte diminui.") } },
    };
    return table;
}

// Picks the language column of a row, or null when there is none. The code must match exactly, in
// lower case and without a region: "pt" gives row.pt, while "PT", "pt-BR" and "es" give null. The
// pointer refers into the row passed in, so it must not outlive that row.
const Phrase *phraseIn(const Row &row, const QString &lang)
{
    if (lang == u"fr")
        return &row.fr;
    if (lang == u"en")
        return &row.en;
    if (lang == u"pt")
        return &row.pt;
    // A new language needs a field in Row, its texts in the table and a test above; until then its
    // code ends here.
    return nullptr;
}

} // namespace

// Searches by wording, because the caller has only the Spanish text and no key. For "en" and the
// Spanish condition of the mirids entry, the healthy and black_pod rows fail both comparisons, the
// third matches on condition, and "Cocoa mirids" is returned. That costs one catalogue lookup per
// row visited, seven at most.
QString PhraseTable::translate(const QString &text, const QString &lang)
{
    for (const Row &row : rows()) {
        const CatalogueEntry *entry = DiagnosisCatalogue::find(QString::fromLatin1(row.key));
        const Phrase *phrase = phraseIn(row, lang);
        // Either pointer may be null and both are dereferenced below, so this test has to come
        // first. For an unsupported language phrase is null in every row, and the loop runs to its
        // end without comparing anything.
        if (!entry || !phrase)
            continue;
        // Compares the whole text, case and accents included: an extra space or a shortened
        // description finds no translation. If two entries shared a text, the earlier row would
        // win.
        if (text == entry->condition)
            return phrase->condition;
        if (text == entry->description)
            return phrase->description;
    }
    return {};
}
