// Builds the page's content the way a client-rendered app does: data, then DOM.
const topics = ['Planning', 'Design', 'Review', 'Release', 'Research', 'Support'];
const words = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ' +
  'incididunt ut labore et dolore magna aliqua ut enim ad minim veniam quis nostrud';
const pick = (list, i) => list[i % list.length];

function sentence(seed, length) {
  const all = words.split(' ');
  const out = [];
  for (let i = 0; i < length; ++i) out.push(all[(seed * 7 + i * 3) % all.length]);
  const text = out.join(' ');
  return text[0].toUpperCase() + text.slice(1) + '.';
}

const items = Array.from({ length: 48 }, (_, i) => ({
  id: i + 1,
  title: `${pick(topics, i)} notes #${i + 1}`,
  body: sentence(i, 18),
  due: new Date(2025, 0, 1 + i).toLocaleDateString('en-GB'),
  tag: pick(topics, i * 5),
}));

const feed = document.getElementById('feed');
const fragment = document.createDocumentFragment();
for (const item of items) {
  const card = document.createElement('article');
  card.className = 'card';
  card.style.animationDelay = `${(item.id % 12) * 20}ms`;
  card.innerHTML = `<h2></h2><p></p><div class="meta"><span class="tag"></span>
    <span class="due"></span><button type="button">Open</button></div>`;
  card.querySelector('h2').textContent = item.title;
  card.querySelector('p').textContent = item.body;
  card.querySelector('.tag').textContent = item.tag;
  card.querySelector('.due').textContent = item.due;
  fragment.append(card);
}
feed.append(fragment);
document.querySelector('.search').addEventListener('input', (event) => {
  const wanted = event.target.value.toLowerCase();
  for (const card of feed.children)
    card.hidden = !card.textContent.toLowerCase().includes(wanted);
});
