/*
 * Holds the fixed tables of phases and heroes and looks entries up by id. Each table is built on
 * the first call that needs it and then shared by reference for the rest of the program. Lookups
 * scan the table and compare ids exactly. What an unknown id gives differs: has_phase and hero
 * report it as false or null, info and hero_name fall back to a real entry, and the partner
 * functions return an empty text.
 */
#include "data/phases.h"

namespace lum::PhaseData {

namespace {

// The order of the entries is the order that phases() and order() give. Fields are filled by
// position, so they must follow the declaration of PhaseInfo. The last text of each entry is the
// id of the phase after it, so inserting or moving a phase means changing its neighbour too.
std::vector<PhaseInfo> make_phases() {
  std::vector<PhaseInfo> p;
  // The marks {heroi} and {parceiro} are stored as written. Only use {parceiro} where the phase's
  // heroes have a partner: adao and eva name each other, and abraao names sara.
  p.push_back(PhaseInfo{
      "eden", 1, "O Recomeço fora do Éden",
      "Adão e Eva aprendem a viver fora do jardim: abrigo, sustento, perdão e a primeira oração no altar.",
      "Gênesis 3", "fase1_eden.save.json", "eden", {"adao", "eva"}, 12.5,
      "\"No suor do teu rosto comerás o teu pão, até que tornes à terra.\"  — Gênesis 3:19",
      "Fora do Éden",
      "As portas do jardim se fecharam atrás de {heroi} e {parceiro}. A terra lá fora é dura, mas Deus não os "
      "abandonou: Ele mesmo os vestiu antes de partirem.\n\nÉ preciso erguer um abrigo, cultivar o próprio "
      "sustento e aprender a caminhar com Deus de um jeito novo.",
      {"Fim da Fase 1",
       "\"E fez o Senhor Deus a Adão e à sua mulher túnicas de peles, e os vestiu.\"  — Gênesis 3:21",
       "Mesmo fora do jardim, o cuidado de Deus acompanhou o primeiro casal. A história continua com Noé, "
       "um homem que andava com Deus.",
       "noe"}});
  // Each entry has its own .save.json name; an entry made by copying must change it, or two phases
  // would name the same file.
  p.push_back(PhaseInfo{
      "noe", 2, "Noé e a Arca",
      "Noé constrói a arca, reúne os animais dois a dois e atravessa o dilúvio até o arco-íris da aliança.",
      "Gênesis 6–9", "fase2_noe.save.json", "noe", {"noe"}, 8.0,
      "\"Noé, porém, achou graça aos olhos do Senhor.\"  — Gênesis 6:8", "Os dias de Noé",
      "A terra se encheu de violência, e Deus falou a {heroi}: \"Faze para ti uma arca.\" Os vizinhos riem, "
      "mas a família de Noé confia.\n\nHá madeira a cortar, betume a recolher e animais a reunir antes que a "
      "chuva comece.",
      {"Fim da Fase 2",
       "\"O meu arco tenho posto nas nuvens; este será por sinal da aliança entre mim e a terra.\"  — Gênesis 9:13",
       "As águas baixaram e a vida recomeçou sob a promessa de Deus. Agora, muitas gerações depois, um homem "
       "de Harã ouve o chamado para partir.",
       "abraao"}});
  // Neighbouring literals are joined with nothing between them, so the spaces at the end of a
  // piece belong to the text. The verse and its reference are one field here, not two.
  p.push_back(PhaseInfo{
      "abraao", 3, "A Aliança de Abraão",
      "Abraão deixa Harã, atravessa o deserto com a sua caravana e recebe a promessa das estrelas.",
      "Gênesis 12–18", "fase3_abraao.save.json", "abraao", {"abraao"}, 21.0,
      "\"Sai-te da tua terra, da tua parentela e da casa de teu pai, para a terra que eu te mostrarei.\"  "
      "— Gênesis 12:1",
      "Harã, na Mesopotâmia",
      "Deus chamou {heroi} para deixar tudo o que conhecia e seguir para uma terra que ainda não via. "
      "{parceiro} vai ao seu lado.\n\nReúna a caravana, confie no caminho e aprenda a esperar a promessa.",
      {"Fim da Fase 3",
       "\"Olha agora para os céus e conta as estrelas, se as podes contar. Assim será a tua descendência.\"  "
       "— Gênesis 15:5",
       "Abraão creu, e isso lhe foi imputado como justiça. Séculos mais tarde, os seus descendentes clamam "
       "no Egito, e Deus prepara um libertador.",
       "moises"}});
  p.push_back(PhaseInfo{
      "moises", 4, "Moisés e a Libertação",
      "Moisés ouve Deus na sarça ardente, enfrenta o Faraó e guia o povo pelo mar e pelo deserto até o Sinai.",
      "Êxodo 2–40", "fase4_moises.save.json", "moises", {"moises"}, 9.5,
      "\"Eu sou o que sou.\"  — Êxodo 3:14", "Madiã, longe do Egito",
      "{heroi} vive como pastor em Madiã, longe do palácio onde cresceu. Mas o clamor do povo de Israel "
      "subiu até Deus.\n\nNo monte, uma sarça arde sem se consumir: é hora de voltar ao Egito.",
      {"Fim da Fase 4",
       "\"O Senhor é a minha força e o meu cântico; ele me foi por salvação.\"  — Êxodo 15:2",
       "O povo livre aprendeu a confiar em Deus no deserto. Na terra prometida, um jovem pastor de Belém "
       "será escolhido para ser rei.",
       "davi"}});
  p.push_back(PhaseInfo{
      "davi", 5, "Davi, o Pastor e Rei",
      "O pastor de Belém é ungido, vence Golias e se torna rei com um coração segundo Deus.",
      "1 Samuel 16 – 2 Samuel 9; Salmos", "fase5_davi.save.json", "davi", {"davi"}, 8.5,
      "\"O Senhor é o meu pastor; nada me faltará.\"  — Salmos 23:1", "Os campos de Belém",
      "{heroi}, o filho mais novo de Jessé, cuida das ovelhas do pai nos campos de Belém. Ninguém espera "
      "grandes coisas dele, mas Deus olha para o coração.\n\nProteja o rebanho, toque a sua harpa e esteja "
      "pronto para o chamado.",
      {"Fim da Fase 5",
       "\"O homem vê o que está diante dos olhos, porém o Senhor olha para o coração.\"  — 1 Samuel 16:7",
       "Davi reinou com justiça e cantou a fidelidade de Deus. Da sua casa, muitos anos depois, nasceria o "
       "Salvador prometido.",
       "natal"}});
  // Phase ids and hero ids are separate sets that often coincide. Here they differ: hero("jose")
  // finds an entry, hero("natal") gives null.
  p.push_back(PhaseInfo{
      "natal", 6, "O Nascimento de Jesus",
      "De Nazaré a Belém: o anúncio do anjo, o nascimento de Jesus e o menino entre os mestres do Templo.",
      "Lucas 1–2; Mateus 1–2", "fase6_natal.save.json", "natal", {"jose"}, 8.0,
      "\"Eis que vos trago novas de grande alegria, que será para todo o povo.\"  — Lucas 2:10",
      "Nazaré da Galileia",
      "{heroi} é carpinteiro em Nazaré e está prometido a Maria. Um anjo trará notícias que mudarão a "
      "história.\n\nCaminhe com a família até Belém e veja a promessa de Deus se cumprir.",
      {"Fim da Fase 6",
       "\"E crescia Jesus em sabedoria, e em estatura, e em graça para com Deus e os homens.\"  — Lucas 2:52",
       "O menino cresceu em Nazaré. Agora, adulto, Jesus está pronto para começar o seu ministério na "
       "Galileia.",
       "galileia"}});
  // The last entry has an empty next id, and it is also what info() returns for an unknown id.
  // Adding a phase after it changes both.
  p.push_back(PhaseInfo{
      "galileia", 7, "Lumarel",
      "Jesus começa o seu ministério na Galileia: o batismo, os discípulos, os milagres e a tempestade acalmada.",
      "Evangelhos", "lumarel.save.json", "galileia", {"jesus"}, 7.4,
      "\"Vinde após mim, e eu vos farei pescadores de homens.\"  — Mateus 4:19",
      "Nazaré da Galileia, por volta do ano 27",
      "Na oficina de Nazaré, {heroi} deixa as ferramentas de carpinteiro. Chegou o tempo de anunciar o "
      "Reino de Deus.\n\nDo Jordão ao mar da Galileia, pessoas esperam uma palavra de esperança.",
      {"Fim do Capítulo I",
       "\"Quem é este, que até o vento e o mar lhe obedecem?\"  — Marcos 4:41",
       "O primeiro capítulo termina no mar acalmado. Reveja os ensinamentos no Diário (J) e continue "
       "explorando a Galileia.",
       ""}});
  return p;
}

}  // namespace

// Built once, on the first call, and never changed, so references and pointers to its entries stay
// valid.
const std::vector<PhaseInfo>& phases() {
  static const std::vector<PhaseInfo> table = make_phases();
  return table;
}

// Derived from phases(), so the two cannot disagree.
const std::vector<std::string>& order() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> v;
    for (const PhaseInfo& p : phases()) v.push_back(p.id);
    return v;
  }();
  return ids;
}

// Each row holds id, shown name and partner id, with "" for no partner. The "jesus" row must stay,
// because hero_name falls back to it without a null test.
const std::vector<HeroEntry>& heroes() {
  static const std::vector<HeroEntry> table = {
      {"jesus", "Jesus", ""},       {"adao", "Adão", "eva"},       {"eva", "Eva", "adao"},
      {"noe", "Noé", "sem"},        {"sem", "Sem", "noe"},         {"abraao", "Abraão", "sara"},
      {"sara", "Sara", "abraao"},   {"moises", "Moisés", "arao"},  {"davi", "Davi", "jonatas"},
      {"jose", "José", "maria"},
  };
  return table;
}

// Ask this first when an unknown id matters, since info() does not reveal one.
bool has_phase(std::string_view id) {
  for (const PhaseInfo& p : phases())
    if (p.id == id) return true;
  return false;
}

// An unknown id gives the last phase, galileia, so the table must not be empty.
const PhaseInfo& info(std::string_view id) {
  for (const PhaseInfo& p : phases())
    if (p.id == id) return p;
  return phases().back();
}

const HeroEntry* hero(std::string_view id) {
  for (const HeroEntry& h : heroes())
    if (h.id == id) return &h;
  return nullptr;
}

// An unknown id gives "Jesus" rather than an empty name.
std::string hero_name(std::string_view id) {
  const HeroEntry* h = hero(id);
  return h ? h->name : hero("jesus")->name;
}

// Empty both for an unknown hero and for one without a partner.
std::string partner_id(std::string_view id) {
  const HeroEntry* h = hero(id);
  return h ? h->partner : std::string();
}

// Also empty when the partner has no row of its own: moises has the partner id "arao", but
// heroes() has no such entry.
std::string partner_name(std::string_view id) {
  const std::string p = partner_id(id);
  if (p.empty()) return {};
  const HeroEntry* h = hero(p);
  return h ? h->name : std::string();
}

// The list is separate from heroes(), so a new hero must be added here too to get a look of its
// own. Any id not listed, known or not, gives "jesus".
std::string hero_look(std::string_view id) {
  static constexpr std::string_view kOwnLooks[] = {"adao", "eva", "noe", "sem", "abraao",
                                                   "sara", "moises", "davi", "jose"};
  for (std::string_view l : kOwnLooks)
    if (l == id) return std::string(l);
  return "jesus";
}

}  // namespace lum::PhaseData
