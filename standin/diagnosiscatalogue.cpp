/*
 * Holds a fixed list of crop problems with Spanish advice and turns the colour shares of a photo
 * into a diagnosis in JSON. diagnose() asks pick() for an entry, which goes by total damage first,
 * then by organ, then by the strongest colour; it then works out severity and confidence and
 * copies the entry's texts. The list is built on first use and shared from then on, so the
 * pointers and references handed out lead into it. pick() names entries by key, and those keys
 * must exist in the list.
 */
#include "diagnosiscatalogue.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Built during static initialisation, whereas buildEntries() runs at the first call of entries().
// Calling the catalogue from a static initialiser in another source file could therefore read this
// list before it exists.
const QStringList sprayPpe {
    QStringLiteral("Guantes de nitrilo"),
    QStringLiteral("Gafas de protección"),
    QStringLiteral("Mascarilla"),
    QStringLiteral("Camisa de manga larga y pantalón largo"),
    QStringLiteral("Botas de goma"),
};

// Bordeaux mixture is the copper remedy a farmer can mix at home; the same 1 % strength serves
// cacao pods, plantain, taro and coffee leaves, only where and how often it is sprayed differs.
CatalogueEntry::Organic bordeaux(const QString &title, const QString &howToSpray)
{
    return {
        title,
        QStringLiteral("Disuelva 150 g de sulfato de cobre en 7 L de agua en un cubo de plástico "
                       "(nunca de metal). En otro cubo apague 150 g de cal en 7 L de agua. Vierta "
                       "el cobre sobre la cal removiendo, complete hasta 15 L y use la mezcla el "
                       "mismo día. ")
                + howToSpray,
        QStringLiteral("150 g de sulfato de cobre + 150 g de cal por mochila de 15 L"),
        QStringLiteral("Unos 700 FCFA por mochila"),
    };
}

// Fills one local per problem and appends a copy, so a field set after its append() would not
// reach the list. Keys and condition names must be unique, because both lookups stop at the first
// match. A new entry also needs a branch in pick() before diagnose() can return it.
QList<CatalogueEntry> buildEntries()
{
    QList<CatalogueEntry> entries;

    // Sets no pathogen, remedies, safety figures or control notes. diagnose() then leaves those
    // keys out of the JSON, and the assistant's dose answer falls back to general advice.
    CatalogueEntry healthy;
    healthy.key = QStringLiteral("healthy");
    // Switches diagnose() to the confidence formula for healthy plants and is copied to
    // is_healthy; no other entry sets it.
    healthy.healthy = true;
    healthy.crop = QStringLiteral("Cacao");
    healthy.scientificName = QStringLiteral("Theobroma cacao");
    healthy.condition = QStringLiteral("Planta sana");
    healthy.description = QStringLiteral(
            "No se ven manchas, lesiones ni amarilleo: la planta está sana. Siga con las buenas "
            "prácticas y revísela cada semana, sobre todo en la época de lluvias.");
    healthy.symptoms = { QStringLiteral("Hojas de color verde uniforme"),
                         QStringLiteral("Sin manchas, lesiones ni polvo de esporas") };
    // The assistant quotes the first practice alone, after "Lo primero:", in lower case and with a
    // full stop added. The most urgent step therefore belongs at the top, and the items carry no
    // closing stop.
    healthy.culturalPractices = {
        QStringLiteral("Mantenga limpia la base de las plantas y retire las malas hierbas"),
        QStringLiteral("Pode y regule la sombra para que circule el aire"),
        QStringLiteral("Abone con materia orgánica (compost o estiércol bien descompuesto)"),
        QStringLiteral("Desinfecte el machete y las herramientas al pasar de una parcela a otra"),
    };
    healthy.prevention = QStringLiteral(
            "Revise la plantación cada semana, retire a tiempo el material enfermo y mantenga "
            "la plantación aireada y bien drenada.");
    // Used by the assistant's follow-up answer; diagnose() does not put it in the JSON.
    healthy.followUp = QStringLiteral(
            "Vuelva a revisar la planta dentro de 7 días y de nuevo a los 14 días, mirando el "
            "envés de las hojas jóvenes y los frutos.");
    entries.append(healthy);

    // pick() returns this for a damaged fruit, whatever the colour of the damage.
    CatalogueEntry blackPod;
    blackPod.key = QStringLiteral("black_pod");
    blackPod.crop = QStringLiteral("Cacao");
    blackPod.scientificName = QStringLiteral("Theobroma cacao");
    blackPod.condition = QStringLiteral("Mazorca negra");
    blackPod.pathogen = QStringLiteral("Phytophthora palmivora");
    blackPod.pathogenCategory = QStringLiteral("Oomiceto");
    blackPod.description = QStringLiteral(
            "La mazorca negra es la enfermedad más dañina del cacao en Guinea Ecuatorial. La "
            "causan oomicetos del género Phytophthora (P. palmivora y, en África central, también "
            "P. megakarya), que se propagan con la lluvia, las salpicaduras del suelo y las "
            "mazorcas enfermas que quedan en el árbol. Una mazorca infectada se pudre entera en "
            "unas dos semanas.");
    blackPod.symptoms = {
        QStringLiteral("Mancha parda pequeña en la mazorca, a menudo cerca del pedúnculo o de la punta"),
        QStringLiteral("La mancha crece rápido y se vuelve negra o marrón chocolate, con borde definido"),
        QStringLiteral("Capa blanca o crema de esporas sobre la mancha en tiempo húmedo"),
        QStringLiteral("Granos podridos y pegados dentro de la mazorca"),
    };
    blackPod.organic = bordeaux(QStringLiteral("Caldo bordelés al 1 %"),
                                QStringLiteral("Pulverice las mazorcas y el tronco hasta mojarlos sin "
                                               "que gotee, cada 3 a 4 semanas con lluvias."));
    // Filled by position: active ingredient, dosage, coverage and a plain number, which is sent as
    // cost_estimate_fcfa. Dosage and coverage are set into the assistant's sentence with full
    // stops after them, so they end without one.
    blackPod.chemical = CatalogueEntry::Chemical {
        QStringLiteral("Hidróxido de cobre 50 % WP"),
        QStringLiteral("50 g por mochila de 15 L (respete siempre la etiqueta del producto)"),
        QStringLiteral("Una mochila cubre unos 1 000 m² (unos 110 árboles); repita cada 3 a 4 "
                       "semanas en la época de lluvias"),
        600,
    };
    // Days before harvest, hours before re-entry, protective gear. The first two are both numbers,
    // so swapping them would compile and give the farmer wrong waiting times: here the assistant
    // says 14 days and 48 hours.
    blackPod.safety = CatalogueEntry::Safety { 14, 48, sprayPpe };
    blackPod.culturalPractices = {
        QStringLiteral("Coseche cada 1 o 2 semanas y retire todas las mazorcas enfermas o secas (cosecha sanitaria)"),
        QStringLiteral("Entierre las mazorcas enfermas y las cáscaras lejos de los árboles; no las amontone bajo el cacao"),
        QStringLiteral("Pode para airear la copa y regule la sombra para que el cacaotal se seque antes tras la lluvia"),
        QStringLiteral("Abra zanjas de drenaje donde se encharque el agua"),
        QStringLiteral("Desinfecte el machete al pasar de un árbol enfermo a uno sano"),
    };
    blackPod.biological = QStringLiteral(
            "Trichoderma asperellum aplicado a las mazorcas ha reducido la mazorca negra en "
            "ensayos en Camerún; use solo un producto registrado.");
    // Prose about which groups of products to use, sent under the key "chemical". The structured
    // remedy above goes out separately as "chemical_commercial", so the two must agree in their
    // advice.
    blackPod.chemicalControl = QStringLiteral(
            "Fungicidas de cobre (hidróxido u óxido cuproso) como protectores, y metalaxil con "
            "cobre en los picos de lluvia. Alterne productos y no pase del número de "
            "aplicaciones de la etiqueta.");
    blackPod.prevention = QStringLiteral(
            "Empiece los tratamientos con las primeras lluvias, cuando se forman las mazorcas "
            "jóvenes, y mantenga la cosecha sanitaria todo el año.");
    blackPod.followUp = QStringLiteral(
            "A los 7 días revise las mazorcas: si hay manchas nuevas, retírelas y repita el "
            "tratamiento. A los 14 días las mazorcas tratadas no deben mostrar manchas nuevas.");
    entries.append(blackPod);

    // The answer for a damaged stem. The cause is an insect, so the home remedy is a neem extract
    // instead of the copper mixture that bordeaux() supplies for leaf and pod diseases.
    CatalogueEntry mirids;
    mirids.key = QStringLiteral("mirids");
    mirids.crop = QStringLiteral("Cacao");
    mirids.scientificName = QStringLiteral("Theobroma cacao");
    mirids.condition = QStringLiteral("Míridos del cacao");
    mirids.pathogen = QStringLiteral("Sahlbergella singularis y Distantiella theobroma");
    mirids.pathogenCategory = QStringLiteral("Insecto chupador (Hemiptera: Miridae)");
    mirids.description = QStringLiteral(
            "Los míridos, chinches del cacao, pican los brotes tiernos, los chupones y las "
            "mazorcas para chupar la savia. Cada picadura deja una lesión negra; con muchos "
            "ataques las puntas de las ramas se secan y entran hongos que forman chancros.");
    mirids.symptoms = {
        QStringLiteral("Lesiones negras, ovaladas y hundidas en mazorcas y brotes jóvenes"),
        QStringLiteral("Puntas de ramas y chupones secos, con hojas marrones que no caen"),
        QStringLiteral("Chancros en los tallos jóvenes después de las picaduras"),
        QStringLiteral("Zonas del cacaotal con la copa clara y ramas muertas"),
    };
    // Written out in full because bordeaux() has its own recipe and dosage. The 750 g appears in
    // both recipe and dosage and must be kept equal: the assistant quotes the dosage, while the
    // JSON carries both.
    mirids.organic = CatalogueEntry::Organic {
        QStringLiteral("Extracto de semillas de neem"),
        QStringLiteral("Muela 750 g de semillas secas de neem, déjelas en remojo toda la noche en "
                       "15 L de agua, cuele con un paño y añada 15 mL de jabón líquido. Pulverice "
                       "al atardecer sobre chupones, brotes y mazorcas; repita cada 7 días."),
        QStringLiteral("750 g de semillas molidas por mochila de 15 L"),
        QStringLiteral("Casi gratis si tiene árboles de neem; unos 300 FCFA de jabón"),
    };
    // The figures in the coverage depend on each other: 1 000 m² is a tenth of a hectare, hence 10
    // backpacks, and 10 × 10 mL gives the 100 mL of product. A new dose changes the total as well.
    mirids.chemical = CatalogueEntry::Chemical {
        QStringLiteral("Imidacloprid 200 g/L SL"),
        QStringLiteral("10 mL por mochila de 15 L (respete siempre la etiqueta del producto)"),
        QStringLiteral("Una mochila cubre unos 1 000 m²; unas 10 mochilas por hectárea (unos 100 mL "
                       "de producto por hectárea)"),
        250,
    };
    mirids.safety = CatalogueEntry::Safety { 14, 12, sprayPpe };
    mirids.culturalPractices = {
        QStringLiteral("Mantenga una sombra regular: los míridos prefieren los claros con sol directo"),
        QStringLiteral("Elimine los chupones que no necesite, donde se refugian las chinches"),
        QStringLiteral("Recorra el cacaotal cada semana en los meses de más ataques"),
        QStringLiteral("Replante los huecos para cerrar la copa"),
    };
    mirids.biological = QStringLiteral(
            "Las hormigas tejedoras (Oecophylla longinoda) cazan los míridos: conserve sus nidos "
            "en la plantación.");
    // The warning about bees travels with this text under "chemical"; it is not part of the
    // product's dosage, so keep it when editing.
    mirids.chemicalControl = QStringLiteral(
            "Insecticidas autorizados para cacao (imidacloprid, tiametoxam) en los meses de más "
            "ataques. Son tóxicos para las abejas y los polinizadores: no pulverice sobre flores "
            "abiertas.");
    mirids.prevention = QStringLiteral(
            "Vigile los brotes nuevos y trate pronto los focos, antes de que las ramas se sequen.");
    mirids.followUp = QStringLiteral(
            "A los 7 días busque picaduras frescas, negras y brillantes, en los brotes nuevos; si "
            "las hay, repita. A los 14 días los brotes nuevos deben crecer sin lesiones.");
    entries.append(mirids);

    // Reached when black is the strongest colour, or level with the strongest, and the organ is
    // neither fruit nor stem.
    CatalogueEntry sigatoka;
    sigatoka.key = QStringLiteral("black_sigatoka");
    sigatoka.crop = QStringLiteral("Plátano y banano");
    sigatoka.scientificName = QStringLiteral("Musa spp.");
    sigatoka.condition = QStringLiteral("Sigatoka negra");
    sigatoka.pathogen = QStringLiteral("Pseudocercospora fijiensis");
    sigatoka.pathogenCategory = QStringLiteral("Hongo");
    sigatoka.description = QStringLiteral(
            "La Sigatoka negra es un hongo de las hojas del plátano y del banano que se propaga "
            "con el viento y la lluvia. Destruye la parte verde de las hojas, y la planta da "
            "racimos pequeños que maduran antes de tiempo.");
    sigatoka.symptoms = {
        QStringLiteral("Pequeñas rayas de color café rojizo en el envés de las hojas"),
        QStringLiteral("Rayas que se alargan y se vuelven negras, paralelas a las nervaduras"),
        QStringLiteral("Manchas con el centro gris y el borde amarillo que se unen"),
        QStringLiteral("Hojas que se secan enteras antes de la floración"),
    };
    sigatoka.organic = bordeaux(QStringLiteral("Caldo bordelés al 1 % con deshoje"),
                                QStringLiteral("Corte antes las hojas muy manchadas y pulverice las "
                                               "hojas jóvenes por las dos caras cada 2 a 3 semanas. "
                                               "Protege las hojas nuevas, pero no cura las manchas ya "
                                               "formadas."));
    sigatoka.chemical = CatalogueEntry::Chemical {
        QStringLiteral("Mancozeb 80 % WP"),
        QStringLiteral("40 g por mochila de 15 L (respete siempre la etiqueta del producto)"),
        QStringLiteral("Una mochila cubre unos 800 m² (unas 130 plantas)"),
        300,
    };
    sigatoka.safety = CatalogueEntry::Safety { 7, 24, sprayPpe };
    sigatoka.culturalPractices = {
        QStringLiteral("Deshoje cada 2 semanas: corte las hojas con más de la mitad manchada y las partes secas"),
        QStringLiteral("Deje las hojas cortadas en el suelo, boca abajo, entre las hileras"),
        QStringLiteral("Respete la distancia entre plantas y elimine los hijuelos sobrantes"),
        QStringLiteral("Drene los suelos encharcados y abone con potasio"),
    };
    sigatoka.biological = QStringLiteral(
            "Todavía no hay un control biológico fiable; el deshoje es la base del manejo.");
    sigatoka.chemicalControl = QStringLiteral(
            "Mancozeb como protector; en plantaciones grandes, alterne con triazoles o "
            "estrobilurinas autorizados para no crear resistencias.");
    sigatoka.prevention = QStringLiteral(
            "Plante hijuelos sanos, deshoje con regularidad y revise el envés de las hojas "
            "jóvenes en la época de lluvias.");
    sigatoka.followUp = QStringLiteral(
            "A los 7 días revise el envés de las tres hojas más jóvenes. A los 14 días vuelva a "
            "cortar las hojas con más de la mitad manchada.");
    entries.append(sigatoka);

    // A virus without a cure, so both remedies below act on the whitefly that spreads it, and the
    // advice rests on pulling out sick plants and planting healthy cuttings. Chosen when yellow
    // leads, after black and orange have been ruled out.
    CatalogueEntry mosaic;
    mosaic.key = QStringLiteral("cassava_mosaic");
    mosaic.crop = QStringLiteral("Yuca");
    mosaic.scientificName = QStringLiteral("Manihot esculenta");
    mosaic.condition = QStringLiteral("Mosaico de la yuca");
    mosaic.pathogen = QStringLiteral("Begomovirus del mosaico africano de la yuca (ACMV, EACMV)");
    mosaic.pathogenCategory = QStringLiteral("Virus");
    mosaic.description = QStringLiteral(
            "El mosaico de la yuca lo causan virus que transmiten la mosca blanca (Bemisia "
            "tabaci) y los esquejes de plantas enfermas. No tiene cura: una planta enferma da "
            "menos raíces y más pequeñas, y hay que impedir que pase a las demás.");
    mosaic.symptoms = {
        QStringLiteral("Manchas amarillas o verde pálido en mosaico sobre las hojas"),
        QStringLiteral("Hojas deformadas, arrugadas y más pequeñas"),
        QStringLiteral("Plantas enanas con tallos delgados"),
        QStringLiteral("Raíces escasas y pequeñas en la cosecha"),
    };
    mosaic.organic = CatalogueEntry::Organic {
        QStringLiteral("Extracto de hojas de neem contra la mosca blanca"),
        QStringLiteral("Machaque 1 kg de hojas frescas de neem, déjelas en remojo una noche en 15 L "
                       "de agua, cuele y añada 15 mL de jabón líquido. Pulverice el envés de las "
                       "hojas al atardecer cada 7 días. Reduce la mosca blanca, pero no cura las "
                       "plantas ya enfermas."),
        QStringLiteral("1 kg de hojas machacadas por mochila de 15 L"),
        QStringLiteral("Casi gratis; unos 300 FCFA de jabón"),
    };
    mosaic.chemical = CatalogueEntry::Chemical {
        QStringLiteral("Azadiractina 1 % EC (extracto de neem)"),
        QStringLiteral("20 mL por mochila de 15 L (respete siempre la etiqueta del producto)"),
        QStringLiteral("Una mochila cubre unos 1 000 m²"),
        900,
    };
    // Uses its own gear list, without the mask and boots of sprayPpe, alongside short waits of 3
    // days and 4 hours. A change to sprayPpe will not reach this entry.
    mosaic.safety = CatalogueEntry::Safety {
        3, 4,
        { QStringLiteral("Guantes de nitrilo"), QStringLiteral("Gafas de protección"),
          QStringLiteral("Camisa de manga larga y pantalón largo") },
    };
    mosaic.culturalPractices = {
        QStringLiteral("Arranque y entierre o queme las plantas con mosaico en cuanto las vea"),
        QStringLiteral("Plante solo esquejes de plantas sanas, nunca de plantas con mosaico"),
        QStringLiteral("Use variedades tolerantes al mosaico (por ejemplo TME 419)"),
        QStringLiteral("Quite las malas hierbas que albergan mosca blanca"),
    };
    mosaic.biological = QStringLiteral(
            "Las mariquitas y las avispas parasitoides controlan la mosca blanca; se conservan "
            "evitando los insecticidas de amplio espectro.");
    mosaic.chemicalControl = QStringLiteral(
            "Ningún producto cura el virus. Los insecticidas contra la mosca blanca rara vez "
            "compensan en yuca: lo decisivo es sembrar esquejes sanos.");
    mosaic.prevention = QStringLiteral(
            "Siembre esquejes sanos de variedades tolerantes y revise el campo en los tres "
            "primeros meses, cuando la planta es más sensible.");
    mosaic.followUp = QStringLiteral(
            "A los 7 días revise las plantas vecinas de las que arrancó. A los 14 días arranque "
            "cualquier planta nueva que muestre mosaico.");
    entries.append(mosaic);

    // The last case in pick(): a leaf whose strongest damage is brown, with no tie against another
    // colour.
    CatalogueEntry taro;
    taro.key = QStringLiteral("taro_leaf_blight");
    taro.crop = QStringLiteral("Taro (malanga)");
    taro.scientificName = QStringLiteral("Colocasia esculenta");
    taro.condition = QStringLiteral("Tizón de la hoja del taro");
    taro.pathogen = QStringLiteral("Phytophthora colocasiae");
    taro.pathogenCategory = QStringLiteral("Oomiceto");
    taro.description = QStringLiteral(
            "El tizón de la hoja del taro lo causa Phytophthora colocasiae, que se extiende muy "
            "rápido con las lluvias y las noches húmedas. Las hojas se destruyen en pocos días, "
            "el cormo engorda menos y puede pudrirse después de la cosecha.");
    taro.symptoms = {
        QStringLiteral("Manchas pequeñas y húmedas, de color pardo a púrpura, en la hoja"),
        QStringLiteral("Manchas que crecen en círculos, con borde amarillo y gotas anaranjadas"),
        QStringLiteral("Polvillo blanco en el borde de las manchas por la mañana"),
        QStringLiteral("Hojas que se pudren y caen en pocos días"),
    };
    taro.organic = bordeaux(QStringLiteral("Caldo bordelés al 1 %"),
                            QStringLiteral("Añada una cucharada de jabón para que moje la hoja "
                                           "cerosa del taro y pulverice las dos caras cada 7 a 10 "
                                           "días mientras llueva."));
    // At 600 m² per backpack, a hectare takes about 17 backpacks; with 40 g in each, that is
    // roughly 670 g of product.
    taro.chemical = CatalogueEntry::Chemical {
        QStringLiteral("Metalaxil-M 4 % + mancozeb 64 % WG"),
        QStringLiteral("40 g por mochila de 15 L (respete siempre la etiqueta del producto)"),
        QStringLiteral("Una mochila cubre unos 600 m²"),
        700,
    };
    taro.safety = CatalogueEntry::Safety { 14, 48, sprayPpe };
    taro.culturalPractices = {
        QStringLiteral("Corte y entierre las hojas enfermas al primer síntoma"),
        QStringLiteral("Siembre más separado (al menos 1 m entre plantas) para que las hojas se sequen"),
        QStringLiteral("Siembre cormos sanos y rote con cultivos que no sean aráceas"),
        QStringLiteral("Coseche con cuidado y seque los cormos antes de guardarlos"),
    };
    taro.biological = QStringLiteral(
            "No hay control biológico fiable; retirar pronto las hojas enfermas es lo más eficaz.");
    taro.chemicalControl = QStringLiteral(
            "Metalaxil con mancozeb o fungicidas de cobre en la época de lluvias. Alterne "
            "productos: Phytophthora se hace resistente al metalaxil.");
    taro.prevention = QStringLiteral(
            "Siembre cormos sanos, a distancia suficiente, y vigile las hojas después de cada "
            "racha de lluvias.");
    taro.followUp = QStringLiteral(
            "A los 7 días cuente las hojas con manchas nuevas; si aumentan, repita el tratamiento. "
            "A los 14 días las hojas nuevas deben salir limpias.");
    entries.append(taro);

    // Chosen when orange leads, which fits the orange spore powder among the symptoms. Black of
    // the same strength would win over it.
    CatalogueEntry rust;
    rust.key = QStringLiteral("coffee_leaf_rust");
    rust.crop = QStringLiteral("Café");
    rust.scientificName = QStringLiteral("Coffea spp.");
    rust.condition = QStringLiteral("Roya del café");
    rust.pathogen = QStringLiteral("Hemileia vastatrix");
    rust.pathogenCategory = QStringLiteral("Hongo");
    rust.description = QStringLiteral(
            "La roya del café es un hongo de las hojas que se propaga con el viento y las gotas "
            "de lluvia. Las hojas enfermas caen antes de tiempo, las ramas se debilitan y la "
            "cosecha del año siguiente baja.");
    rust.symptoms = {
        QStringLiteral("Manchas de color amarillo pálido en el haz de las hojas"),
        QStringLiteral("Polvo anaranjado de esporas en el envés, debajo de las manchas"),
        QStringLiteral("Manchas que se unen y se secan por el centro"),
        QStringLiteral("Caída fuerte de hojas y ramas peladas"),
    };
    rust.organic = bordeaux(QStringLiteral("Caldo bordelés al 1 %"),
                            QStringLiteral("Pulverice sobre todo el envés de las hojas, al comienzo "
                                           "de las lluvias y después cada 3 a 4 semanas."));
    rust.chemical = CatalogueEntry::Chemical {
        QStringLiteral("Oxicloruro de cobre 50 % WP"),
        QStringLiteral("50 g por mochila de 15 L (respete siempre la etiqueta del producto)"),
        QStringLiteral("Una mochila cubre unos 150 cafetos (unos 1 000 m²)"),
        400,
    };
    rust.safety = CatalogueEntry::Safety { 14, 48, sprayPpe };
    rust.culturalPractices = {
        QStringLiteral("Regule la sombra y pode para que entren el aire y la luz en el cafetal"),
        QStringLiteral("Abone bien: los cafetos mal nutridos sufren más la roya"),
        QStringLiteral("Recoja y entierre las hojas caídas muy enfermas"),
        QStringLiteral("Cuando replante, use variedades resistentes a la roya"),
    };
    rust.biological = QStringLiteral(
            "Hongos como Lecanicillium lecanii parasitan la roya de forma natural; evite los "
            "fungicidas innecesarios que los eliminan.");
    rust.chemicalControl = QStringLiteral(
            "Cobre como protector; en ataques fuertes, triazoles autorizados (por ejemplo "
            "ciproconazol) con consejo técnico.");
    rust.prevention = QStringLiteral(
            "Aplique el protector al comienzo de las lluvias, antes de que salgan las pústulas, "
            "y mantenga el cafetal aireado.");
    rust.followUp = QStringLiteral(
            "A los 7 días mire el envés de las hojas jóvenes: no deben aparecer pústulas nuevas. "
            "A los 14 días compruebe que la caída de hojas se ha frenado.");
    entries.append(rust);

    return entries;
}

QJsonArray toArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

// Anything not listed, an empty string included, is labelled as a leaf, in line with pick(), which
// judges such organs by colour. "whole" has its own label but is judged by colour as well.
QString organLabel(const QString &organ)
{
    if (organ == u"fruit")
        return QStringLiteral("Fruto");
    if (organ == u"stem")
        return QStringLiteral("Tallo");
    if (organ == u"whole")
        return QStringLiteral("Planta completa");
    return QStringLiteral("Hoja");
}

// Scales, rounds to a whole number and scales back: 34.567 with one decimal becomes 345.67, then
// 346, then 34.6. Halves go away from zero.
double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

// A function-local static is built once, on the first call, and that is thread-safe in C++11 and
// later. The list is const and lives until the program ends, which is what lets find() and pick()
// return addresses inside it.
const QList<CatalogueEntry> &DiagnosisCatalogue::entries()
{
    static const QList<CatalogueEntry> all = buildEntries();
    return all;
}

// Case matters here, unlike in findByCondition(). Null means that the key is unknown.
const CatalogueEntry *DiagnosisCatalogue::find(const QString &key)
{
    for (const CatalogueEntry &entry : entries()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// Accepts the text diagnose() sends as condition_detected, in upper or lower case. Accents and
// blanks still count: "SIGATOKA NEGRA" is found, "Tizon de la hoja del taro" is not.
const CatalogueEntry *DiagnosisCatalogue::findByCondition(const QString &condition)
{
    for (const CatalogueEntry &entry : entries()) {
        if (entry.condition.compare(condition, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// Expects a share from 0 to 1, not a percentage. Each limit belongs to the level above it: 0.25 is
// already "moderada" and 0.5 is "crítica".
QString DiagnosisCatalogue::severityLevel(double damage)
{
    if (damage < 0.25)
        return QStringLiteral("leve");
    if (damage < 0.5)
        return QStringLiteral("moderada");
    return QStringLiteral("crítica");
}

// Decides in a fixed order: little damage means healthy, whatever the organ; then fruit and stem
// have one answer each; the rest is settled by colour. A leaf with black 0.1, orange 0.3, yellow
// 0.1 and brown 0.1 gets coffee leaf rust, provided its damage of 0.6 is not below healthyBelow.
const CatalogueEntry &DiagnosisCatalogue::pick(const QString &organ, const ColourStats &stats)
{
    // Dereferences find() without a check, so each key used below must exist in buildEntries().
    // The explicit return type is needed: without it the lambda would return a copy, and pick() a
    // reference to a dead temporary.
    const auto entry = [](const char *key) -> const CatalogueEntry & { return *find(QString::fromLatin1(key)); };
    // Runs before the organ tests, so an undamaged fruit or stem is not reported as diseased.
    if (stats.damage() < healthyBelow)
        return entry("healthy");
    if (organ == u"fruit")
        return entry("black_pod");
    if (organ == u"stem")
        return entry("mirids");
    // Ties go to the darker, more telling colour.
    const double strongest = std::max({ stats.black, stats.orange, stats.yellow, stats.brown });
    if (stats.black == strongest)
        return entry("black_sigatoka");
    if (stats.orange == strongest)
        return entry("coffee_leaf_rust");
    if (stats.yellow == strongest)
        return entry("cassava_mosaic");
    return entry("taro_leaf_blight");
}

// Picks the entry, then copies its texts and adds the figures computed from the photo. Optional
// parts are left out as whole keys rather than sent as null, so a reader has to test for their
// presence.
QJsonObject DiagnosisCatalogue::diagnose(const QString &organ, const ColourStats &stats)
{
    const CatalogueEntry &entry = pick(organ, stats);
    const double damage = stats.damage();

    // A photo with little plant in it, or damage of mixed colours, is a less certain call.
    const double strongest = std::max({ stats.black, stats.orange, stats.yellow, stats.brown });
    // For a healthy plant, confidence falls with damage: 0.05 gives 0.85. Otherwise it grows with
    // how much one colour dominates: damage 0.4 with a strongest share of 0.3 gives 0.55 + 0.4 ×
    // 0.75 = 0.85, and a single colour gives 0.95. The division needs damage above zero, which
    // holds as long as healthyBelow is positive, since undamaged photos then go to the healthy
    // entry.
    double confidence = entry.healthy ? 0.9 - damage : 0.55 + 0.4 * (strongest / damage);
    // Plant on less than a fifth of the photo costs 0.15, so 0.85 becomes 0.70; exactly 0.2 costs
    // nothing.
    if (stats.plantShare < 0.2)
        confidence -= 0.15;

    // Confidence is clamped before rounding, so it stays between 0.3 and 0.95 in the output.
    // Severity goes out twice, as a level from the share itself and as a percentage to one
    // decimal: 0.346 gives "moderada" and 34.6.
    QJsonObject json {
        { "crop_detected", entry.crop },
        { "scientific_name", entry.scientificName },
        { "organ_analyzed", organLabel(organ) },
        { "is_healthy", entry.healthy },
        { "condition_detected", entry.condition },
        { "severity_level", severityLevel(damage) },
        { "severity_percentage", roundedTo(damage * 100.0, 1) },
        { "confidence", roundedTo(std::clamp(confidence, 0.3, 0.95), 2) },
        { "description", entry.description },
        { "symptoms", toArray(entry.symptoms) },
    };
    // The category describes the pathogen, so the two keys appear together or not at all; a
    // healthy plant has neither.
    if (!entry.pathogen.isEmpty()) {
        json.insert("pathogen_scientific", entry.pathogen);
        json.insert("pathogen_category", entry.pathogenCategory);
    }

    QJsonObject treatments { { "cultural_practices", toArray(entry.culturalPractices) },
                             { "prevention", entry.prevention } };
    // The JSON names are separate from the member names, so a member can be renamed without
    // changing what a client receives.
    if (entry.organic) {
        treatments.insert("organic_home", QJsonObject {
                { "title", entry.organic->title },
                { "recipe", entry.organic->recipe },
                { "dosage_backpack_15L", entry.organic->dosageBackpack15L },
                { "cost_estimate", entry.organic->costEstimate },
        });
    }
    if (entry.chemical) {
        treatments.insert("chemical_commercial", QJsonObject {
                { "active_ingredient", entry.chemical->activeIngredient },
                { "dosage_backpack_15L", entry.chemical->dosageBackpack15L },
                { "coverage_estimate", entry.chemical->coverageEstimate },
                { "cost_estimate_fcfa", entry.chemical->costEstimateFcfa },
        });
    }
    if (entry.safety) {
        treatments.insert("safety", QJsonObject {
                { "phi_days", entry.safety->phiDays },
                { "rei_hours", entry.safety->reiHours },
                { "ppe_required", toArray(entry.safety->ppeRequired) },
        });
    }
    if (!entry.biological.isEmpty())
        treatments.insert("biological", entry.biological);
    if (!entry.chemicalControl.isEmpty())
        treatments.insert("chemical", entry.chemicalControl);
    // Inserted last because insert() stores the object as it is then; parts added to treatments
    // afterwards would not show up in json.
    json.insert("treatments", treatments);
    return json;
}
